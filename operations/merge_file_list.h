#pragma once
// The ordered list of files to merge, as "Select Files..." builds it: each
// chosen file carries its creation time as a sort key, and with sorting on a
// file goes before the first file with a later key, so files with equal keys
// keep the order the file chooser returned them in.

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

struct MergeListEntry {
    std::string path;
    // Creation time in whole seconds since 1970-01-01 UTC, cut to 32 bits.
    int32_t sortKey = 0;
};

struct MergeFileList {
    std::vector<MergeListEntry> entries;  // merge order
    // Chosen files whose status could not be read; the list leaves them out.
    std::vector<std::string> leftOut;

    std::vector<std::string> paths() const;
};

// Builds the list from the chooser's paths, in the chooser's order.
MergeFileList buildMergeFileList(const std::vector<std::string>& chosenPaths,
                                 bool sortByCreationTime);

}  // namespace kwx
