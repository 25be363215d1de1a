#pragma once
// The block walk of SubsetRun: the blocks whole in the scanner's buffer are
// read in place, chosen, checked and counted there, and the kept ones that
// come out as stored go to the output as runs of the buffer, one hand-over
// per run; the progress is compared per block with the next position at
// which it moves. A block this walk does not take in place (not whole in the
// buffer, its size out of range, a check to fail or a unit to rewrite, a
// timestamp to restamp) goes through the scanner's next() and the same steps
// one by one, so the messages, their positions and the bytes written are
// those of a walk of single blocks.
// Included by the functions built on SubsetRun, for their copyBlocks().

#include "formats/block_checks.h"
#include "formats/held_blocks.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/held_progress.h"
#include "operations/internal/subset_run.h"

#include <algorithm>
#include <optional>

namespace kwx {

template <class Chooser>
Outcome SubsetRun::walkBlocks(BlockScanner& scanner, Chooser& chooser) {
    ScannedBlock block;
    while (true) {
        const HeldWalk walked = walkHeld(scanner, chooser);
        if (walked.ended) return *walked.ended;

        const BlockRead read = scanner.next(block);
        if (read == BlockRead::BadSize) return stopWith(host_, scanner.failureMessage());
        // The end, or a block cut short by it.
        if (read != BlockRead::Block) return Outcome::Done;
        if (walked.single) {  // chosen already
            if (const Outcome kept = keepBlock(block, chooser.shift(), scanner);
                kept != Outcome::Done) {
                return kept;
            }
            if (progressSaysStop(scanner.position())) return Outcome::Cancelled;
        } else if (const std::optional<Outcome> taken = takeBlock(block, scanner, chooser)) {
            return *taken;
        }
    }
}

// The blocks whole in the scanner's buffer, in place. A function of its own:
// inlined into walkBlocks, whose calls clobber registers, the loop would keep
// its values on the stack.
template <class Chooser>
[[gnu::noinline]] SubsetRun::HeldWalk SubsetRun::walkHeld(BlockScanner& scanner, Chooser& chooser) {
    KwxFileHeader& counts = output_.header();
    const double total = static_cast<double>(inputLength_);
    const BlockScanner::Held held = scanner.held();
    const uint8_t* const end = held.bytes + held.size;
    KeptRunBounds bounds{end, progressQuietUntil(progress_, total, held),
                         held.offset - reinterpret_cast<uintptr_t>(held.bytes)};
    const uint8_t* at = held.bytes;
    // [runStart, at): kept blocks in a row, not handed over yet.
    const uint8_t* runStart = at;
    int64_t largest = 0;
    HeldWalk walked;
    while (true) {
        const KeptRunStop stop = walkKeptAsStored(at, bounds, chooser, counts, largest);
        at = stop.at;
        if (stop.reason == KeptRunStop::BufferEnd) break;
        if (stop.reason == KeptRunStop::Refused) {  // kept, but its checks refuse or rewrite it
            walked.single = true;
            break;
        }
        if (stop.reason == KeptRunStop::Other) {
            // A header of its own: the walk's, whose address choose() takes
            // where it is not inlined, would be kept in memory at every block.
            const KwxBlockHeader h = KwxBlockHeader::decode(at);
            const uint8_t* const next = at + stop.size;
            const Choice choice = chooser.choose(h, bounds.positionOf(next));
            if (choice == Choice::Keep) {
                const int64_t t = h.timestamp();
                // Written as stored: not moved, no bits above the 40 written,
                // nothing for the checks to refuse or rewrite (then counted).
                if ((chooser.shift() | (t >> 40)) != 0 ||
                    !countIfPassesAsStored(counts, h, stop.size)) {
                    walked.single = true;  // the block at `at` is kept, but not as stored
                    break;
                }
                largest = std::max(largest, t);
            } else if (choice == Choice::Leave || choice == Choice::Skip) {
                if (runStart != at) handOver(held, runStart, at, largest, scanner);
                runStart = next;
            } else {
                walked.ended = choice == Choice::End ? Outcome::Done : Outcome::Stopped;
                break;
            }
            at = next;
            // A skipped block passes without a look at the progress.
            if (choice == Choice::Skip || at < bounds.quiet) continue;
        }
        if (progressSaysStop(bounds.positionOf(at))) {
            walked.ended = Outcome::Cancelled;
            break;
        }
        bounds.quiet = progressQuietUntil(progress_, total, held);
    }
    // Everything counted is handed over before anything can end the walk.
    handOver(held, runStart, at, largest, scanner);
    if (!walked.ended) scanner.skipHeld(static_cast<size_t>(at - held.bytes));
    return walked;
}

// The common case, with no call in the loop: from `at`, the blocks the quick
// test keeps as stored and the checks pass unchanged, counted, up to the
// first other block or the first that ends at or past `bounds.quiet`.
template <class Chooser>
inline SubsetRun::KeptRunStop SubsetRun::walkKeptAsStored(const uint8_t* at,
                                                          const KeptRunBounds& bounds,
                                                          const Chooser& chooser,
                                                          KwxFileHeader& counts,
                                                          int64_t& largestSeen) {
    int64_t largest = largestSeen;
    const auto stopped = [&](const uint8_t* where, size_t size, KeptRunStop::Reason reason) {
        largestSeen = largest;
        return KeptRunStop{where, size, reason};
    };
    while (true) {
        KwxBlockHeader h;
        const size_t size = wholeBlockAt(at, static_cast<size_t>(bounds.end - at), h);
        if (size == 0) return stopped(at, 0, KeptRunStop::BufferEnd);
        const uint8_t* const next = at + size;
        if (!chooser.keepsAsStored(h, bounds.positionOf(next))) {
            return stopped(at, size, KeptRunStop::Other);
        }
        if (!countIfPassesAsStored(counts, h, size)) {
            return stopped(at, size, KeptRunStop::Refused);
        }
        largest = std::max(largest, h.timestamp());
        at = next;
        if (at >= bounds.quiet) return stopped(at, 0, KeptRunStop::Quiet);
    }
}

// One block handed out by the scanner; an outcome when it ends the walk.
template <class Chooser>
std::optional<Outcome> SubsetRun::takeBlock(ScannedBlock& block, BlockScanner& scanner,
                                            Chooser& chooser) {
    switch (chooser.choose(block.header, scanner.position())) {
        case Choice::End: return Outcome::Done;
        case Choice::Stop: return Outcome::Stopped;
        case Choice::Skip: return std::nullopt;
        case Choice::Leave: break;
        case Choice::Keep:
            if (const Outcome kept = keepBlock(block, chooser.shift(), scanner);
                kept != Outcome::Done) {
                return kept;
            }
            break;
    }
    if (progressSaysStop(scanner.position())) return Outcome::Cancelled;
    return std::nullopt;
}

}  // namespace kwx
