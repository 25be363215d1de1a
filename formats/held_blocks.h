#pragma once
// Decoding one block in place among the bytes a BlockScanner holds
// (BlockScanner::held()), for the walks that read a whole buffer of blocks
// without handing each one out.

#include "block_checks.h"
#include "kwx_format.h"

#include <cstddef>
#include <cstdint>

namespace kwx {

// The byte count of the block at `bytes` when it lies whole within `left`
// bytes with a sample count in range, its header decoded into `header`;
// otherwise 0, and BlockScanner::next() takes the block (it refills, or
// refuses it with its message).
inline size_t wholeBlockAt(const uint8_t* bytes, size_t left, KwxBlockHeader& header) {
    if (left < kBlockHeaderSize) return 0;
    header = KwxBlockHeader::decode(bytes);
    // 0..kMaxBlockSamples in one unsigned test, and the size from the
    // unsigned count (no sign to extend).
    const auto n = static_cast<uint32_t>(header.declaredSampleCount());
    if (n > kMaxBlockSamples) return 0;
    const size_t size = kBlockHeaderSize + 2 * size_t{n};
    return size <= left ? size : 0;
}

// The samples of a block that wholeBlockAt() accepted.
inline int32_t heldSampleCount(size_t blockSize) {
    return static_cast<int32_t>((blockSize - kBlockHeaderSize) / 2);
}

// For a block to be written as stored: counts it into the tables and says
// true when it passes the checks unchanged (passesAsStored); otherwise counts
// nothing and says false. One look at the type for both, as countBlock() after
// passesAsStored() would count. `blockSize` is what wholeBlockAt() gave: a
// spike block needs only whether it has samples, not how many.
inline bool countIfPassesAsStored(KwxFileHeader& counts, const KwxBlockHeader& block,
                                  size_t blockSize) {
    const int channel = block.Channel;
    // Spike blocks first: most blocks are.
    if (block.Type == kSpikeBlock) {
        // 0..kMaxSpikeChannel in one unsigned test of the 16-bit field.
        if (static_cast<uint16_t>(block.Channel) > kMaxSpikeChannel) return false;
        // Units 0..4 in one unsigned test; a negative unit, above them as
        // unsigned, is refused.
        const auto unit = static_cast<uint16_t>(block.Unit);
        if (unit < kCountedUnits) {
            detail::addToCell(counts.TimestampCounts[channel][unit], 1);
            if (blockSize > kBlockHeaderSize) {
                detail::addToCell(counts.WaveformCounts[channel][unit], 1);
            }
            return true;
        }
        return block.Unit >= 0;
    }
    if (block.Type == kEventBlock) {
        if (channel < 0 || channel > kMaxEventChannel) return false;
        detail::addToCell(counts.EventCounts[channel], 1);
        return true;
    }
    if (block.Type == kContinuousBlock) {
        if (channel < 0 || channel > kMaxSlowChannel) return false;
        detail::addToCell(counts.EventCounts[kSlowCountBase + channel], heldSampleCount(blockSize));
        return true;
    }
    return true;
}
static_assert(kMaxSpikeChannel < kCountRows && kMaxEventChannel < kEventCountCells &&
              kSlowCountBase + kMaxSlowChannel < kEventCountCells);

}  // namespace kwx
