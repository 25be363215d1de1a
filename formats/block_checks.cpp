/*
 * The slower half of the block checks, entered from the inline range tests of the header when a
 * block did not pass there as stored. It either settles a spike unit of -1 by the caller's choice
 * or builds the message that refuses the block. An empty result means the block is accepted.
 */
#include "block_checks.h"

#include "text_format.h"

namespace kwx {
namespace {

// The offset goes through double to suit %.0f; whole numbers stay exact up to 2^53.
std::string atPosition(const char* format, int value, uint64_t position) {
    return formatText(format, value, static_cast<double>(position));
}

}  // namespace

namespace detail {

std::optional<std::string> checkEventChannelInFull(const KwxBlockHeader& block,
                                                   uint64_t positionAfterSamples) {
    if (block.Channel < 0 || block.Channel > kMaxEventChannel) {
        return atPosition("Invalid event channel number %d at file position %.0f", block.Channel,
                          positionAfterSamples);
    }
    return std::nullopt;
}

std::optional<std::string> checkBlockInFull(KwxBlockHeader& block, UnsortedUnit unsortedUnit,
                                            uint64_t positionAfterSamples) {
    switch (block.Type) {
        case kSpikeBlock:
            if (block.Channel < 0 || block.Channel > kMaxSpikeChannel) {
                return atPosition("Invalid channel number %d at file position %.0f", block.Channel,
                                  positionAfterSamples);
            }
            // Reached only with the channel in range, so a refused channel leaves the unit
            // untouched. Under RewriteToZero, -1 becomes 0 in the caller's decoded header and
            // passes; -2 is refused under either choice.
            if (block.Unit == -1 && unsortedUnit == UnsortedUnit::RewriteToZero) {
                block.Unit = 0;
            } else if (block.Unit < 0) {
                return atPosition("Invalid unit number %d at file position %.0f", block.Unit,
                                  positionAfterSamples);
            }
            return std::nullopt;
        case kEventBlock: return checkEventChannel(block, positionAfterSamples);
        case kContinuousBlock:
            if (block.Channel < 0 || block.Channel > kMaxSlowChannel) {
                return atPosition("Invalid analog channel number %d at file position %.0f",
                                  block.Channel, positionAfterSamples);
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace detail
}  // namespace kwx
