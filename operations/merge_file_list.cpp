/*
 * Turns chosen paths into a merge order: each path gets its creation time as a key, and those with
 * a key are inserted one by one into the growing list.
 */
#include "operations/merge_file_list.h"

#include "formats/platform/creation_time.h"
#include "operations/internal/merge_list_order.h"

#include <algorithm>

namespace kwx {

std::vector<std::string> MergeFileList::paths() const {
    std::vector<std::string> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) result.push_back(entry.path);
    return result;
}

std::optional<int32_t> creationTimeSortKey(const std::string& path) {
    const std::optional<int64_t> seconds = creationTimeSeconds(path);
    if (!seconds) return std::nullopt;
    return static_cast<int32_t>(*seconds);  // the key is a signed 32-bit count of seconds
}

void insertIntoMergeList(std::vector<MergeListEntry>& list, MergeListEntry entry,
                         bool sortByCreationTime) {
    // Stays at the end, so the entry is appended, when sorting is off or no key in the list is
    // later.
    auto where = list.end();
    if (sortByCreationTime) {
        where = std::find_if(list.begin(), list.end(), [&](const MergeListEntry& line) {
            // Strictly greater, so equal keys are passed over: a new 5 put into 3, 5, 9 lands just
            // before the 9.
            return line.sortKey > entry.sortKey;
        });
    }
    list.insert(where, std::move(entry));
}

MergeFileList buildMergeFileList(const std::vector<std::string>& chosenPaths,
                                 bool sortByCreationTime) {
    MergeFileList list;
    for (const auto& path : chosenPaths) {
        const auto key = creationTimeSortKey(path);
        // Checked with sorting off too, so a file without a readable time is left out in either
        // mode.
        if (!key) {
            list.leftOut.push_back(path);
            continue;
        }
        insertIntoMergeList(list.entries, MergeListEntry{path, *key}, sortByCreationTime);
    }
    return list;
}

}  // namespace kwx
