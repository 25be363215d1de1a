#pragma once
// The run shared by the two functions that copy chosen blocks of one KWX file
// into a new one, save a subset and channel subset. It opens the input,
// creates the output once it is known not to name the input, writes the
// input's header (counts cleared) and channel headers, walks the blocks
// through the block checks, and finishes the output on every way out: the
// output keeps the whole blocks that reached the disk, under a header that
// counts them. Each function says which blocks it keeps, and how their
// timestamps move.

#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "operations/internal/outcome.h"
#include "operations/internal/progress_reporter.h"
#include "operations/run_events.h"

#include <cstdint>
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
    virtual Choice choose(const KwxBlockHeader& block, uint64_t positionAfterBlock) = 0;
    // What is subtracted from the timestamp of the block just chosen to Keep.
    virtual int64_t shift() const = 0;

    RunEvents& host_;

private:
    Outcome openFiles();
    Outcome writeHeader();
    Outcome copy();
    Outcome copyBlocks(uint64_t firstBlock);
    RunResult closeFiles(Outcome outcome);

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
