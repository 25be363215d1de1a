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
    // Where the progress may move next: update() says nothing before it.
    const auto quietUntil = [&] {
        const uint64_t quiet = progress_.quietBelow(total);
        return quiet > held.offset ? held.bytes + std::min<uint64_t>(quiet - held.offset, held.size)
                                   : held.bytes;
    };
    const uint8_t* quiet = quietUntil();
    // The source position of a byte of the buffer: its address plus this.
    const uint64_t bias = held.offset - reinterpret_cast<uintptr_t>(held.bytes);
    const uint8_t* at = held.bytes;
    // [runStart, at): kept blocks in a row, not handed over yet.
    const uint8_t* runStart = at;
    int64_t largest = 0;
    HeldWalk walked;
    while (true) {
        const uint8_t* const from = at;
        at = walkKeptAsStored(at, end, quiet, bias, chooser, counts, largest);
        if (at == from || at < quiet) {
            // The block at `at`, unless the buffer ends before it, is one the
            // quick test does not keep as stored.
            KwxBlockHeader h;
            const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
            if (size == 0) break;
            const uint8_t* const next = at + size;
            const uint64_t after = reinterpret_cast<uintptr_t>(next) + bias;
            if (chooser.keepsAsStored(h, after)) {  // kept, but its checks refuse or rewrite it
                walked.single = true;
                break;
            }
            const Choice choice = chooser.choose(h, after);
            if (choice == Choice::Keep) {
                const int64_t t = h.timestamp();
                // Written as stored: not moved, no bits above the 40 written,
                // nothing for the checks to refuse or rewrite (then counted).
                if ((chooser.shift() | (t >> 40)) != 0 || !countIfPassesAsStored(counts, h, size)) {
                    walked.single = true;  // the block at `at` is kept, but not as stored
                    break;
                }
                largest = std::max(largest, t);
            } else if (choice == Choice::Leave || choice == Choice::Skip) {
                handOver(held, runStart, at, largest, scanner);
                runStart = next;
            } else {
                walked.ended = choice == Choice::End ? Outcome::Done : Outcome::Stopped;
                break;
            }
            at = next;
            // A skipped block passes without a look at the progress.
            if (choice == Choice::Skip || at < quiet) continue;
        }
        if (progressSaysStop(reinterpret_cast<uintptr_t>(at) + bias)) {
            walked.ended = Outcome::Cancelled;
            break;
        }
        quiet = quietUntil();
    }
    // Everything counted is handed over before anything can end the walk.
    handOver(held, runStart, at, largest, scanner);
    if (!walked.ended) scanner.skipHeld(static_cast<size_t>(at - held.bytes));
    return walked;
}

// The common case, with no call in the loop: from `at`, the blocks the quick
// test keeps as stored and the checks pass unchanged, counted, up to the first
// other block or the first that ends at or past `quiet`. Returns where it stopped.
template <class Chooser>
inline const uint8_t* SubsetRun::walkKeptAsStored(const uint8_t* at, const uint8_t* end,
                                                  const uint8_t* quiet, uint64_t bias,
                                                  const Chooser& chooser, KwxFileHeader& counts,
                                                  int64_t& largestSeen) {
    int64_t largest = largestSeen;
    while (true) {
        KwxBlockHeader h;
        const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
        if (size == 0) break;
        const uint8_t* const next = at + size;
        if (!chooser.keepsAsStored(h, reinterpret_cast<uintptr_t>(next) + bias) ||
            !countIfPassesAsStored(counts, h, size)) {
            break;
        }
        largest = std::max(largest, h.timestamp());
        at = next;
        if (at >= quiet) break;
    }
    largestSeen = largest;
    return at;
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
