#pragma once
// The range checks a KWX operation applies to a block before it counts or
// writes it.

#include "kwx_format.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

// What an operation does with a spike block of unit -1.
enum class UnsortedUnit {
    RewriteToZero,  // written and counted as unit 0
    Refuse,         // fails like any negative unit
};

namespace detail {
std::optional<std::string> checkBlockInFull(KwxBlockHeader& block, UnsortedUnit unsortedUnit,
                                            uint64_t positionAfterSamples);
std::optional<std::string> checkEventChannelInFull(const KwxBlockHeader& block,
                                                   uint64_t positionAfterSamples);
}  // namespace detail

// True when the block passes the checks as stored: checkBlock() would
// neither refuse it nor change it.
inline bool passesAsStored(const KwxBlockHeader& block) {
    switch (block.Type) {
        case kSpikeBlock:
            return block.Channel >= 0 && block.Channel <= kMaxSpikeChannel && block.Unit >= 0;
        case kEventBlock: return block.Channel >= 0 && block.Channel <= kMaxEventChannel;
        case kContinuousBlock: return block.Channel >= 0 && block.Channel <= kMaxSlowChannel;
        default: return true;
    }
}

// Empty on success (the unit may have been rewritten); otherwise the message,
// naming the offending value and the offset of the next block.
// Inline for the walks that check every block: a block in range is passed
// without a call; anything else takes the full check.
inline std::optional<std::string> checkBlock(KwxBlockHeader& block, UnsortedUnit unsortedUnit,
                                             uint64_t positionAfterSamples) {
    if (passesAsStored(block)) return std::nullopt;
    return detail::checkBlockInFull(block, unsortedUnit, positionAfterSamples);
}

// The event-channel check alone (some operations apply it to every event block).
inline std::optional<std::string> checkEventChannel(const KwxBlockHeader& block,
                                                    uint64_t positionAfterSamples) {
    if (block.Channel >= 0 && block.Channel <= kMaxEventChannel) return std::nullopt;
    return detail::checkEventChannelInFull(block, positionAfterSamples);
}

}  // namespace kwx
