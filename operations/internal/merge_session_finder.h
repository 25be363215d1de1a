#pragma once
// How the survey of a merged recording pairs the markers the merge added
// (operations/merge_sessions.h says how they are told from copied ones), and
// how unmerge follows the markers nested inside one session.

#include "formats/kwx_format.h"
#include "operations/merge_sessions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx {

// The FileStart and FileStop events inside one session, which nest like
// brackets when the session's file was a merge itself.
class SessionNesting {
public:
    // Takes the session's next block. True when it is a marker of the merge
    // the session's file was (a pair at the outermost level inside the
    // session): that merge did not let it move its largest timestamp.
    bool innerMarker(const KwxBlockHeader& block);
    // The next FileStop event closes the session.
    bool atSessionLevel() const { return depth_ == 0; }

private:
    int64_t depth_ = 0;
};

// Pairs the added markers, one block at a time in file order.
class MergeSessionFinder {
public:
    // Empty, or why the file cannot be a merge (naming the block's offset).
    std::optional<std::string> take(const KwxBlockHeader& block, uint64_t offset);
    // After the last block.
    std::optional<std::string> finish() const;
    const std::vector<MergeSession>& sessions() const { return sessions_; }

private:
    std::optional<std::string> open(const KwxBlockHeader& block, uint64_t offset);

    std::vector<MergeSession> sessions_;
    bool inSession_ = false;
    SessionNesting nesting_;
    std::optional<int64_t> stopToStartStep_;
};

}  // namespace kwx
