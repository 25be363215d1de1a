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

// Empty on success (the unit may have been rewritten); otherwise the message,
// naming the offending value and the offset of the next block.
std::optional<std::string> checkBlock(KwxBlockHeader& block, UnsortedUnit unsortedUnit,
                                      uint64_t positionAfterSamples);

// The event-channel check alone (some operations apply it to every event block).
std::optional<std::string> checkEventChannel(const KwxBlockHeader& block,
                                             uint64_t positionAfterSamples);

}  // namespace kwx
