#include "operations/save_subset.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/copy_outcome.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

namespace kwx {
namespace {

constexpr const char* kCannotOpenSource = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenDestination = "Cannot open subset data file '%s'";
constexpr double kBytesPerMb = 1048576.0;

// What the mode makes of one block.
enum class Choice { Take, Skip, Stop };

class SaveSubsetRun {
public:
    SaveSubsetRun(const SaveSubsetParams& params, RunEvents& host)
        : p_(params), host_(host), progress_(host, SaveSubset::kProgressRange) {}

    RunResult run();

private:
    bool openFiles();
    bool writeHeader();
    void takeRange();
    CopyOutcome copy();
    CopyOutcome copyBlocks(uint64_t firstBlock);
    Choice choose(int64_t t, uint64_t positionAfterBlock) const;
    RunResult closeFiles(CopyOutcome outcome);

    const SaveSubsetParams& p_;
    RunEvents& host_;
    ProgressReporter progress_;
    FileReader source_{64 * 1024};  // the blocks are read past its buffer, in large pieces
    // A destination cut short by a failure keeps the whole blocks it holds.
    KwxOutput destination_{OnFailure::KeepWhole};
    uint64_t sourceLength_ = 0;
    int64_t rangeStart_ = 0;
    int64_t rangeEnd_ = 0;
    int64_t stopAfter_ = 0;
    int64_t shift_ = 0;
};

RunResult SaveSubsetRun::run() {
    if (!openFiles()) return RunResult::Failed;
    host_.progressRange(0, SaveSubset::kProgressRange);
    host_.progress(0);
    if (!writeHeader()) return RunResult::Failed;
    takeRange();
    host_.reached(RunPoint::CopyingBegins);
    const RunResult result = closeFiles(copy());
    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    return result;
}

bool SaveSubsetRun::openFiles() {
    if (!source_.open(p_.sourcePath)) {
        host_.message(formatText(kCannotOpenSource, p_.sourcePath.c_str()));
        return false;
    }
    sourceLength_ = source_.length();
    // Refused before anything is created, however the destination spells the source.
    if (OutputGuard({p_.sourcePath}).inputNamedBy(p_.destinationPath) ||
        !destination_.create(p_.destinationPath)) {
        host_.message(formatText(kCannotOpenDestination, p_.destinationPath.c_str()));
        return false;
    }
    return true;
}

// The source's header with cleared counts, as a placeholder.
bool SaveSubsetRun::writeHeader() {
    try {
        KwxFileHeader header;
        readFileHeader(source_, header);  // a short source is read as far as it goes
        destination_.writeHeader(header);
        return true;
    } catch (const FileError& error) {
        host_.message(error.what());
        return false;
    }
}

void SaveSubsetRun::takeRange() {
    if (p_.mode != SubsetMode::TimeRange) return;
    const int32_t tickRate = destination_.header().TickRate;
    rangeStart_ = secondsToTicks(tickRate, p_.rangeStartSeconds);
    rangeEnd_ = secondsToTicks(tickRate, p_.rangeEndSeconds);
    stopAfter_ = saturatingAdd(rangeEnd_, SaveSubset::kStopMarginTicks);
    if (p_.shiftTimestamps) shift_ = rangeStart_;
}

CopyOutcome SaveSubsetRun::copy() {
    try {
        const uint64_t firstBlock = destination_.copyChannelSections(source_);
        destination_.beginBlocks();
        const CopyOutcome outcome = copyBlocks(firstBlock);
        destination_.flushBlocks();
        return outcome;
    } catch (const FileError& error) {
        host_.message(copyingFailureMessage(error, destination_, p_.sourcePath));
        return CopyOutcome::FileError;
    }
}

CopyOutcome SaveSubsetRun::copyBlocks(uint64_t firstBlock) {
    BlockScanner scanner(source_, firstBlock, sourceLength_);
    ScannedBlock block;
    while (true) {
        const BlockRead read = scanner.next(block);
        if (read == BlockRead::BadSize) {
            host_.message(scanner.failureMessage());
            return CopyOutcome::Stopped;
        }
        // The end, or a block cut short by it.
        if (read != BlockRead::Block) return CopyOutcome::Completed;

        const int64_t t = block.header.timestamp();
        const Choice choice = choose(t, scanner.position());
        if (choice == Choice::Stop) return CopyOutcome::Completed;
        if (choice == Choice::Skip) continue;
        if (auto message =
                checkBlock(block.header, UnsortedUnit::RewriteToZero, scanner.position())) {
            host_.message(*message);
            return CopyOutcome::Stopped;
        }
        destination_.passBlock(block, wrappingSubtract(t, shift_), scanner);

        // The dialog has no Cancel; a command-line user can still stop with Ctrl-C,
        // and the destination is finished like at a normal end.
        if (progress_.update(static_cast<double>(scanner.position()),
                             static_cast<double>(sourceLength_)) &&
            host_.cancelRequested()) {
            return CopyOutcome::Cancelled;
        }
    }
}

// Blocks are roughly in time order, so a time range stops a margin past its end;
// the first megabytes stop at the first block that ends beyond them.
Choice SaveSubsetRun::choose(int64_t t, uint64_t positionAfterBlock) const {
    if (p_.mode == SubsetMode::TimeRange) {
        if (t > stopAfter_) return Choice::Stop;
        return t < rangeStart_ || t > rangeEnd_ ? Choice::Skip : Choice::Take;
    }
    const bool beyond =
        static_cast<double>(positionAfterBlock) / kBytesPerMb > static_cast<double>(p_.sizeLimitMb);
    return beyond ? Choice::Stop : Choice::Take;
}

// Every way out of the copying ends here: the header is rewritten for the blocks
// the destination holds.
RunResult SaveSubsetRun::closeFiles(CopyOutcome outcome) {
    // The source stays open until then: blocks may still be copied from it.
    const RunResult result = endOutput(destination_, outcome, host_);
    source_.close();
    return result;
}

}  // namespace

RunResult SaveSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return SaveSubsetRun(params_, host).run(); });
}

}  // namespace kwx
