#include "operations/internal/subset_run.h"

#include "formats/block_checks.h"
#include "formats/file_error.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/copy_outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/source_kind.h"

namespace kwx {
namespace {

constexpr const char* kCannotOpenInput = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenOutput = "Cannot open subset data file '%s'";

}  // namespace

SubsetRun::SubsetRun(std::string inputPath, std::string outputPath, Sync sync, int progressRange,
                     RunEvents& host)
    : host_(host),
      inputPath_(std::move(inputPath)),
      outputPath_(std::move(outputPath)),
      progressRange_(progressRange),
      progress_(host, progressRange),
      output_(OnFailure::KeepWhole, sync) {}

RunResult SubsetRun::run() {
    if (openFiles() != Outcome::Done) return RunResult::Failed;
    host_.progressRange(0, progressRange_);
    host_.progress(0);
    if (writeHeader() != Outcome::Done) {
        host_.progress(0);
        return RunResult::Failed;
    }
    prepare(output_.header());
    host_.reached(RunPoint::CopyingBegins);
    const RunResult result = closeFiles(copy());
    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    return result;
}

Outcome SubsetRun::openFiles() {
    if (!input_.open(inputPath_)) {
        return stopWith(host_, formatText(kCannotOpenInput, inputPath_.c_str()));
    }
    inputLength_ = input_.length();
    if (const Outcome kind = checkKwxSource(input_, inputPath_, host_); kind != Outcome::Done) {
        return kind;
    }
    // Refused before anything is created, however the output spells the input.
    if (OutputGuard({inputPath_}).inputNamedBy(outputPath_) || !output_.create(outputPath_)) {
        return stopWith(host_, formatText(kCannotOpenOutput, outputPath_.c_str()));
    }
    return Outcome::Done;
}

// The input's header with cleared counts, as a placeholder.
Outcome SubsetRun::writeHeader() {
    try {
        KwxFileHeader header;
        readFileHeader(input_, header);  // a short input is read as far as it goes
        output_.writeHeader(header);
        return Outcome::Done;
    } catch (const FileError& error) {
        host_.error(error.what());
        return Outcome::FileError;
    }
}

Outcome SubsetRun::copy() {
    try {
        const uint64_t firstBlock = output_.copyChannelSections(input_);
        output_.beginBlocks();
        BlockScanner scanner(input_, firstBlock, inputLength_);
        const Outcome outcome = copyBlocks(scanner);
        output_.flushBlocks();
        return outcome;
    } catch (const FileError& error) {
        host_.error(copyingFailureMessage(error, output_, inputPath_));
        return Outcome::FileError;
    }
}

Outcome SubsetRun::keepBlock(ScannedBlock& block, int64_t shift, BlockScanner& scanner) {
    // A block that fails its check is not written and leaves the largest
    // timestamp alone, so the header matches the blocks written.
    if (auto message = checkBlock(block.header, UnsortedUnit::RewriteToZero, scanner.position())) {
        return stopWith(host_, *message);
    }
    output_.passBlock(block, wrappingSubtract(block.header.timestamp(), shift), scanner);
    return Outcome::Done;
}

void SubsetRun::handOver(const BlockScanner::Held& held, const uint8_t* from, const uint8_t* to,
                         int64_t largest, BlockScanner& scanner) {
    if (from == to) return;
    output_.seeTimestamp(largest);
    output_.passHeldBlocks(held, from, static_cast<size_t>(to - from), scanner);
}

// Dialogs without Cancel leave this to a command-line Ctrl-C; the output is
// then finished as at a normal end.
bool SubsetRun::progressSaysStop(uint64_t position) {
    return progress_.update(static_cast<double>(position), static_cast<double>(inputLength_)) &&
           host_.cancelRequested();
}

// Every way out of the copying ends here: the header is rewritten for the blocks
// the output holds.
RunResult SubsetRun::closeFiles(Outcome outcome) {
    // The input stays open until then: blocks may still be copied from it.
    const RunResult result = endOutput(output_, outcome, host_);
    input_.close();
    return result;
}

}  // namespace kwx
