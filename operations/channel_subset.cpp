#include "operations/channel_subset.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/channel_set.h"
#include "operations/copy_outcome.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

namespace kwx {
namespace {

constexpr const char* kBadChannelNumber = "Bad channel number in list -- skipping";
constexpr const char* kCannotOpenInput = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenOutput = "Cannot open subset data file '%s'";

// The stretch of time a run keeps, on the input's time axis, and how it ends.
class Stretch {
public:
    Stretch(const ChannelSubsetParams& p, int32_t tickRate) : p_(p) {
        if (p.start == StretchStart::AtTime) start_ = secondsToTicks(tickRate, p.startSeconds);
        if (p.end == StretchEnd::AtTime) end_ = secondsToTicks(tickRate, p.endSeconds);
    }

    // Every event block may be the start or the end event, kept or not. The
    // start event cannot also be the end event: the end must come strictly later.
    void seeEvent(int32_t channel, int64_t t) {
        if (p_.start == StretchStart::AtEvent && !startFound_ && channel == p_.startEventChannel) {
            start_ = t;
            startFound_ = true;
        }
        if (p_.end == StretchEnd::AtEvent && !endFound_ && channel == p_.endEventChannel &&
            t > start_) {
            end_ = t;
            endFound_ = true;
        }
    }

    bool contains(int64_t t) const { return start_ <= t && t <= end_; }
    // Blocks are roughly in time order, so reading stops a margin past the end event.
    bool pastEnd(int64_t t) const {
        return endFound_ && t > saturatingAdd(end_, ChannelSubset::kStopMarginTicks);
    }
    int64_t start() const { return start_; }

private:
    const ChannelSubsetParams& p_;
    int64_t start_ = ChannelSubset::kUnknownStamp;
    int64_t end_ = ChannelSubset::kUnknownStamp;
    bool startFound_ = false;
    bool endFound_ = false;
};

ChannelSet buildChannelSet(const ChannelSubsetParams& p, RunEvents& host) {
    if (p.channels == ChannelChoice::Range) return ChannelSet::range(p.fromChannel, p.toChannel);
    const ParsedChannelList parsed = parseChannelList(p.channelListText);
    for (int i = 0; i < parsed.badTokens; ++i) host.message(kBadChannelNumber);
    return ChannelSet::list(parsed.channels);
}

class ChannelSubsetRun {
public:
    ChannelSubsetRun(const ChannelSubsetParams& params, RunEvents& host)
        : p_(params), host_(host), progress_(host, ChannelSubset::kProgressRange) {}

    RunResult run();

private:
    bool openFiles();
    bool writeHeader();
    CopyOutcome copy(Stretch& stretch);
    CopyOutcome copyBlocks(uint64_t firstBlock, Stretch& stretch);
    bool keeps(const KwxBlockHeader& block) const;
    RunResult closeFiles(CopyOutcome outcome);

    const ChannelSubsetParams& p_;
    RunEvents& host_;
    ProgressReporter progress_;
    ChannelSet channels_;
    FileReader input_{64 * 1024};  // the blocks are read past its buffer, in large pieces
    // An output cut short by a failure keeps the whole blocks it holds.
    KwxOutput output_{OnFailure::KeepWhole};
};

RunResult ChannelSubsetRun::run() {
    channels_ = buildChannelSet(p_, host_);
    if (!openFiles()) return RunResult::Failed;
    host_.progressRange(0, ChannelSubset::kProgressRange);
    host_.progress(0);
    if (!writeHeader()) {
        host_.progress(0);
        return RunResult::Failed;
    }
    Stretch stretch(p_, output_.header().TickRate);
    host_.reached(RunPoint::CopyingBegins);
    const RunResult result = closeFiles(copy(stretch));
    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    return result;
}

bool ChannelSubsetRun::openFiles() {
    if (!input_.open(p_.inputPath)) {
        host_.message(formatText(kCannotOpenInput, p_.inputPath.c_str()));
        return false;
    }
    // An output that names the input is refused before it is created.
    if (OutputGuard({p_.inputPath}).inputNamedBy(p_.outputPath) ||
        !output_.create(p_.outputPath)) {
        host_.message(formatText(kCannotOpenOutput, p_.outputPath.c_str()));
        return false;
    }
    return true;
}

// The input's header with cleared counts, as a placeholder.
bool ChannelSubsetRun::writeHeader() {
    try {
        KwxFileHeader header;
        readFileHeader(input_, header);  // a short input is read as far as it goes
        output_.writeHeader(header);
        return true;
    } catch (const FileError& error) {
        host_.message(error.what());
        return false;
    }
}

CopyOutcome ChannelSubsetRun::copy(Stretch& stretch) {
    try {
        const uint64_t firstBlock = output_.copyChannelSections(input_);
        output_.beginBlocks();
        const CopyOutcome outcome = copyBlocks(firstBlock, stretch);
        output_.flushBlocks();
        return outcome;
    } catch (const FileError& error) {
        host_.message(copyingFailureMessage(error, output_, p_.inputPath));
        return CopyOutcome::FileError;
    }
}

CopyOutcome ChannelSubsetRun::copyBlocks(uint64_t firstBlock, Stretch& stretch) {
    BlockScanner scanner(input_, firstBlock, input_.length());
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
        if (block.header.Type == kEventBlock) {
            if (auto message = checkEventChannel(block.header, scanner.position())) {
                host_.message(*message);
                return CopyOutcome::Stopped;
            }
            stretch.seeEvent(block.header.Channel, t);
        }
        if (stretch.pastEnd(t)) return CopyOutcome::Completed;

        if (stretch.contains(t) && keeps(block.header)) {
            // A block that fails its check is not written and leaves the
            // largest timestamp alone, so the header matches the blocks written.
            if (auto message =
                    checkBlock(block.header, UnsortedUnit::RewriteToZero, scanner.position())) {
                host_.message(*message);
                return CopyOutcome::Stopped;
            }
            output_.passBlock(block, wrappingSubtract(t, stretch.start()), scanner);
        }

        if (progress_.update(static_cast<double>(scanner.position()),
                             static_cast<double>(input_.length())) &&
            host_.cancelRequested()) {
            return CopyOutcome::Cancelled;
        }
    }
}

bool ChannelSubsetRun::keeps(const KwxBlockHeader& block) const {
    switch (block.Type) {
        case kSpikeBlock: return channels_.contains(block.Channel);
        case kContinuousBlock: return p_.saveAnalog;
        default: return true;  // events and blocks of other types
    }
}

// Every way out of the copying ends here: the header is rewritten for the blocks
// the output holds.
RunResult ChannelSubsetRun::closeFiles(CopyOutcome outcome) {
    // The input stays open until then: blocks may still be copied from it.
    const RunResult result = endOutput(output_, outcome, host_);
    input_.close();
    return result;
}

}  // namespace

RunResult ChannelSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return ChannelSubsetRun(params_, host).run(); });
}

}  // namespace kwx
