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

// The progress of a walk of held bytes, moved only where its value can change.
class HeldProgress {
public:
    HeldProgress(ProgressReporter& progress, double total, const BlockScanner::Held& held)
        : progress_(progress),
          total_(total),
          held_(held),
          quiet_(progressQuietUntil(progress, total, held)) {}

    // After a block that ends at `at`: true when the progress was updated
    // there, the only places where a host can have been told to stop.
    bool movedAt(const uint8_t* at) {
        if (at < quiet_) return false;
        progress_.update(static_cast<double>(held_.positionOf(at)), total_);
        quiet_ = progressQuietUntil(progress_, total_, held_);
        return true;
    }

private:
    ProgressReporter& progress_;
    const double total_;
    const BlockScanner::Held& held_;
    const uint8_t* quiet_;
};

}  // namespace kwx
