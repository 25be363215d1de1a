#pragma once
// The run shared by the two functions that copy chosen blocks of one KWX file
// into a new one, save a subset and channel subset. It opens the input,
// creates the output once it is known not to name the input, writes the
// input's header (counts cleared) and channel headers, walks the blocks
// through the block checks, and finishes the output on every way out: the
// output keeps the whole blocks that reached the disk, under a header that
// counts them. Each function says which blocks it keeps, and how their
// timestamps move, to the walk of subset_walk.h, which it calls from
// copyBlocks with its own choice inlined.

#include "formats/block_scanner.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "operations/internal/outcome.h"
#include "operations/internal/progress_reporter.h"
#include "operations/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

class SubsetRun {
public:
    // What a function does with one block.
    enum class Choice {
        Keep,   // checked, then written with its timestamp less shift()
        Leave,  // not written
        Skip,   // not written, and passed over without a look at the progress
        End,    // no later block is kept: the copying ends as at the end of the input
        Stop,   // a check of the function failed; its error has been sent
    };

    SubsetRun(std::string inputPath, std::string outputPath, Sync sync, int progressRange,
              RunEvents& host);
    virtual ~SubsetRun() = default;
    SubsetRun(const SubsetRun&) = delete;
    SubsetRun& operator=(const SubsetRun&) = delete;

    // Completed at the end of the input (or of what is kept), Failed when a
    // file could not be opened or the run stopped on an error, Cancelled when
    // the host asked to stop between blocks. CopyingBegins once the headers
    // are written; from there on every way out sends CopyingEnds.
    RunResult run();

protected:
    // Before the first block: the output's header, for what the function
    // needs of it (the tick rate).
    virtual void prepare(const KwxFileHeader& header) = 0;
    // Walks the blocks from the scanner on: walkBlocks(scanner, choice) with
    // the function's own choice (the run itself, or an object for each of its
    // modes, so that each gets a walk of its own), a class with
    //   Choice choose(const KwxBlockHeader& block, uint64_t positionAfterBlock);
    //   int64_t shift() const;  // subtracted from the timestamp of the block just kept
    //   // True only when choose() would keep the block, without side effects,
    //   // and it is written with its timestamp as stored (no shift, within 40
    //   // bits): the quick test of the common case; false leaves it to choose().
    //   bool keepsAsStored(const KwxBlockHeader& block, uint64_t positionAfterBlock) const;
    virtual Outcome copyBlocks(BlockScanner& scanner) = 0;
    template <class Chooser>
    Outcome walkBlocks(BlockScanner& scanner, Chooser& chooser);

    RunEvents& host_;

private:
    Outcome openFiles();
    Outcome writeHeader();
    Outcome copy();
    RunResult closeFiles(Outcome outcome);
    // How a walk of the blocks held in the scanner's buffer ended: at a block
    // it leaves to next() (kept but not as stored when `single`), or with the
    // walk's outcome.
    struct HeldWalk {
        std::optional<Outcome> ended;
        bool single = false;
    };
    template <class Chooser>
    HeldWalk walkHeld(BlockScanner& scanner, Chooser& chooser);
    // The held buffer's end, where the progress may move next, and the
    // source position of its bytes.
    struct KeptRunBounds {
        const uint8_t* end;
        const uint8_t* quiet;
        uint64_t bias;  // a byte's source position is its address plus this
        uint64_t positionOf(const uint8_t* at) const {
            return reinterpret_cast<uintptr_t>(at) + bias;
        }
    };
    // Where and why a walk of the blocks kept as stored stopped: at the
    // buffer's end, past the quiet bound (after a block), or at a block of
    // `size` bytes that the quick test does not keep as stored (Other) or
    // that the checks refuse or rewrite (Refused).
    struct KeptRunStop {
        enum Reason { BufferEnd, Quiet, Other, Refused };
        const uint8_t* at;
        size_t size;
        Reason reason;
    };
    template <class Chooser>
    static KeptRunStop walkKeptAsStored(const uint8_t* at, const KeptRunBounds& bounds,
                                        const Chooser& chooser, KwxFileHeader& counts,
                                        int64_t& largestSeen);
    // A block the walk does not take in place: chosen, checked, passed on.
    template <class Chooser>
    std::optional<Outcome> takeBlock(ScannedBlock& block, BlockScanner& scanner, Chooser& chooser);
    Outcome keepBlock(ScannedBlock& block, int64_t shift, BlockScanner& scanner);
    // Passes the held blocks [from, to) on to the output, counted already,
    // with the largest timestamp among them.
    void handOver(const BlockScanner::Held& held, const uint8_t* from, const uint8_t* to,
                  int64_t largest, BlockScanner& scanner);
    // Sends the progress at this position; true when the host asked to stop.
    bool progressSaysStop(uint64_t position);

    const std::string inputPath_;
    const std::string outputPath_;
    const int progressRange_;
    ProgressReporter progress_;
    FileReader input_{64 * 1024};  // the blocks are read past its buffer, in large pieces
    uint64_t inputLength_ = 0;
    // An output cut short by a failure keeps the whole blocks it holds.
    KwxOutput output_;
};

}  // namespace kwx
