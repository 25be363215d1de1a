#pragma once
// The order of the merge list, as buildMergeFileList (operations/merge_file_list.h)
// builds it one chosen file at a time.

#include "operations/merge_file_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx {

// The file's birth time where the file system records it, otherwise its
// last-write time; empty when the file's status cannot be read.
std::optional<int32_t> creationTimeSortKey(const std::string& path);

// Adds one entry: with sorting on, before the first entry whose key is greater
// (signed comparison); otherwise, or when there is none, at the end.
void insertIntoMergeList(std::vector<MergeListEntry>& list, MergeListEntry entry,
                         bool sortByCreationTime);

}  // namespace kwx
