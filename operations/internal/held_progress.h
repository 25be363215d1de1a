#pragma once
// A walk of the blocks held in a scanner's buffer reports its progress only
// where the value can move: it compares each block's end with the address
// this gives, instead of calling ProgressReporter::update() for every block.

#include "formats/block_scanner.h"
#include "operations/internal/progress_reporter.h"

#include <algorithm>
#include <cstdint>

namespace kwx {

// The first address of the held bytes at whose source position update() may
// send or change anything (the buffer's start: call it now).
inline const uint8_t* progressQuietUntil(const ProgressReporter& progress, double total,
                                         const BlockScanner::Held& held) {
    const uint64_t quiet = progress.quietBelow(total);
    return quiet > held.offset ? held.bytes + std::min<uint64_t>(quiet - held.offset, held.size)
                               : held.bytes;
}

}  // namespace kwx
