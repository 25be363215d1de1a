#include "operations/channel_subset.h"

#include "formats/block_checks.h"
#include "formats/block_reader.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/kwx_block.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "formats/written_blocks_recount.h"
#include "operations/channel_set.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <filesystem>

namespace kwx {
namespace {

constexpr const char* kBadChannelNumber = "Bad channel number in list -- skipping";
constexpr const char* kCannotOpenInput = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenOutput = "Cannot open subset data file '%s'";
constexpr const char* kFileErrorWhileCopying = "Error reading file %s";

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

enum class Outcome { Completed, Failed, Cancelled };

// The stretch of time a run keeps, on the input's time axis, and how it ends.
class Stretch {
public:
    Stretch(const ChannelSubsetParams& p, int32_t tickRate) : p_(p) {
        if (p.startMode == ChannelSubsetParams::StartAtTime) {
            start_ = secondsToTicks(tickRate, p.startSeconds);
        }
        if (p.endMode == ChannelSubsetParams::EndAtTime) {
            end_ = secondsToTicks(tickRate, p.endSeconds);
        }
    }

    // Every event block may be the start or the end event, kept or not. The
    // start event cannot also be the end event: the end must come strictly later.
    void seeEvent(int32_t channel, int64_t t) {
        if (p_.startMode == ChannelSubsetParams::StartAtEvent && !startFound_ &&
            channel == p_.startEventChannel) {
            start_ = t;
            startFound_ = true;
        }
        if (p_.endMode == ChannelSubsetParams::EndAtEvent && !endFound_ &&
            channel == p_.endEventChannel && t > start_) {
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
    if (p.channelMode != ChannelSubsetParams::IndividualChannels) {
        return ChannelSet::range(p.fromChannel, p.toChannel);
    }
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
    Outcome copyBlocks(uint64_t firstBlock, const ChannelSet& channels, Stretch& stretch);
    bool keeps(const KwxBlockHeader& block, const ChannelSet& channels) const;
    void finish(bool outputWriteFailed);

    const ChannelSubsetParams& p_;
    RunEvents& host_;
    ProgressReporter progress_;
    FileReader input_;
    FileWriter output_;
    KwxFileHeader header_;
    LargestTimestamp largest_;
    uint64_t outputFirstBlock_ = 0;
    bool sectionsWritten_ = false;
    KwxBlock block_;
};

RunResult ChannelSubsetRun::run() {
    const ChannelSet channels = buildChannelSet(p_, host_);

    if (!input_.open(p_.inputPath)) {
        host_.message(formatText(kCannotOpenInput, p_.inputPath.c_str()));
        return RunResult::Failed;
    }
    // Read-write, so that after a failed write the blocks on disk can be recounted.
    // An output that names the input is refused before it is created.
    if (OutputGuard({p_.inputPath}).inputNamedBy(p_.outputPath) ||
        !output_.create(p_.outputPath, OpenMode::CreateReadWrite)) {
        host_.message(formatText(kCannotOpenOutput, p_.outputPath.c_str()));
        return RunResult::Failed;
    }

    host_.progressRange(0, ChannelSubset::kProgressRange);
    host_.progress(0);
    try {
        readFileHeader(input_, header_);  // a short input is read as far as it goes
        header_.resetCounts();
        writeFileHeader(output_, header_);
    } catch (const FileError& error) {
        // Nothing usable was written: no output is better than a broken one.
        host_.message(error.what());
        input_.close();
        output_.abandon();
        removeFile(p_.outputPath);
        host_.progress(0);
        return RunResult::Failed;
    }

    Stretch stretch(p_, header_.TickRate);
    host_.reached(RunPoint::CopyingBegins);

    Outcome outcome = Outcome::Failed;
    bool outputWriteFailed = false;
    try {
        const uint64_t firstBlock = copyChannelHeaderSections(input_, output_, header_);
        outputFirstBlock_ = output_.position();
        output_.flush();  // the headers are on disk: from here on the output is worth keeping
        sectionsWritten_ = true;
        outcome = copyBlocks(firstBlock, channels, stretch);
        // Every block reaches the disk here, where a failure is still a copying failure.
        output_.flush();
    } catch (const FileError& error) {
        host_.message(formatText(kFileErrorWhileCopying, p_.inputPath.c_str()));
        outputWriteFailed = error.path() == output_.path();
        outcome = Outcome::Failed;
    }

    input_.close();
    try {
        finish(outputWriteFailed);
    } catch (const FileError& error) {
        // The header could not be rewritten, so it would not match the blocks.
        host_.message(error.what());
        output_.abandon();
        removeFile(p_.outputPath);
        outcome = Outcome::Failed;
    }
    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    switch (outcome) {
        case Outcome::Completed: return RunResult::Completed;
        case Outcome::Cancelled: return RunResult::Cancelled;
        case Outcome::Failed: break;
    }
    return RunResult::Failed;
}

Outcome ChannelSubsetRun::copyBlocks(uint64_t firstBlock, const ChannelSet& channels,
                                     Stretch& stretch) {
    BlockReader reader(input_, firstBlock, input_.length());
    while (true) {
        const BlockRead read = reader.next(block_);
        if (read == BlockRead::BadSize) {
            host_.message(reader.failureMessage());
            return Outcome::Failed;
        }
        if (read != BlockRead::Block) break;  // the end, or a block cut short by it

        const int64_t t = block_.header.timestamp();
        if (block_.header.Type == kEventBlock) {
            if (auto message = checkEventChannel(block_.header, reader.position())) {
                host_.message(*message);
                return Outcome::Failed;
            }
            stretch.seeEvent(block_.header.Channel, t);
        }
        if (stretch.pastEnd(t)) break;

        if (stretch.contains(t) && keeps(block_.header, channels)) {
            // A block that fails its check is not written and leaves the
            // largest timestamp alone, so the header matches the blocks written.
            if (auto message =
                    checkBlock(block_.header, UnsortedUnit::RewriteToZero, reader.position())) {
                host_.message(*message);
                return Outcome::Failed;
            }
            const int64_t shifted = wrappingSubtract(t, stretch.start());
            largest_.see(shifted);
            block_.header.setTimestamp40(shifted);
            countBlock(header_, block_.header, block_.sampleCount);
            writeBlock(output_, block_);
        }

        if (progress_.update(static_cast<double>(reader.position()),
                             static_cast<double>(reader.length())) &&
            host_.cancelRequested()) {
            return Outcome::Cancelled;
        }
    }
    return Outcome::Completed;
}

bool ChannelSubsetRun::keeps(const KwxBlockHeader& block, const ChannelSet& channels) const {
    switch (block.Type) {
        case kSpikeBlock: return channels.contains(block.Channel);
        case kContinuousBlock: return p_.saveAnalogFlag != 0;
        default: return true;  // events and blocks of other types
    }
}

void ChannelSubsetRun::finish(bool outputWriteFailed) {
    if (!sectionsWritten_) {
        // The failure came before the channel headers were complete on disk.
        output_.abandon();
        removeFile(p_.outputPath);
        return;
    }
    // After a failed write, part of what was counted never reached the disk.
    if (outputWriteFailed) largest_ = recountWrittenBlocks(output_, header_, outputFirstBlock_);
    finaliseOutput(output_, header_, largest_);
}


}  // namespace

RunResult ChannelSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return ChannelSubsetRun(params_, host).run(); });
}

}  // namespace kwx
