#include "operations/recording_info.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_stamp.h"
#include "formats/header_values.h"
#include "formats/held_blocks.h"
#include "formats/kwx_read_problems.h"
#include "formats/text_format.h"
#include "operations/extract_cont_to_ddt.h"
#include "operations/internal/outcome.h"
#include "operations/merge_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace kwx {
namespace {

constexpr size_t kMostProblemsListed = 100;

// Header files of the per-channel split count spike blocks they do not hold.
bool isChannelSplitHeaderFile(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".kwx0";
}

// The header's count tables against the blocks, kept apart by what they
// count: two of the program's own outputs keep a table they no longer match.
struct CountMismatches {
    std::vector<std::string> spikes;
    std::vector<std::string> events;
    std::vector<std::string> slowSamples;  // EventCounts[300 + s]
};

CountMismatches compareCounts(const KwxFileHeader& stored, const KwxFileHeader& recounted) {
    CountMismatches found;
    for (int c = 0; c < kCountRows; ++c) {
        for (int u = 0; u < kCountedUnits; ++u) {
            if (stored.TimestampCounts[c][u] != recounted.TimestampCounts[c][u] ||
                stored.WaveformCounts[c][u] != recounted.WaveformCounts[c][u]) {
                found.spikes.push_back(formatText(
                    "Spike counts of channel %d unit %d in the header (%d, %d) do not match the "
                    "blocks (%d, %d)",
                    c, u, stored.TimestampCounts[c][u], stored.WaveformCounts[c][u],
                    recounted.TimestampCounts[c][u], recounted.WaveformCounts[c][u]));
            }
        }
    }
    for (int i = 0; i < kEventCountCells; ++i) {
        if (stored.EventCounts[i] != recounted.EventCounts[i]) {
            const bool slow = i >= kSlowCountBase && i <= kSlowCountBase + kMaxSlowChannel;
            (slow ? found.slowSamples : found.events)
                .push_back(formatText(
                    "EventCounts cell %d in the header (%d) does not match the blocks (%d)", i,
                    stored.EventCounts[i], recounted.EventCounts[i]));
        }
    }
    return found;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// One survey: the headers, then every block, then the header checked against
// what the blocks add up to.
class RecordingSurvey {
public:
    RecordingSurvey(FileReader& file, const std::string& path, RecordingInfo& info,
                    SurveyWatcher* watcher)
        : file_(file), path_(path), info_(info), watcher_(watcher) {}

    // False when the watcher stopped the walk.
    bool run() {
        if (!readHeaders()) return true;
        if (watcher_ != nullptr) watcher_->headersRead(info_);
        recounted_ = info_.header;
        recounted_.resetCounts();
        try {
            walkBlocks();
        } catch (...) {
            foldSpikeCells();
            tallies_.moveInto(info_);
            throw;
        }
        foldSpikeCells();
        tallies_.moveInto(info_);
        takeFigures();
        if (stopped_) return false;
        noteExtractionStops();
        if (walkComplete_ && info_.problems.empty()) checkHeaderAgainstBlocks();
        return true;
    }

private:
    // False when the file ends inside its headers (a problem says so).
    bool readHeaders() {
        if (!readFileHeader(file_, info_.header)) {
            info_.problems.push_back(fileHeaderCutShortProblem());
            return false;
        }
        append(info_.problems, impossibleKwxHeaderValues(info_.header));
        readChannelHeaderSections(file_, info_.header, info_.eventChannels, info_.slowChannels);
        firstBlock_ = info_.header.dataOffset();
        if (firstBlock_ > info_.fileLength) {
            info_.problems.push_back(channelHeadersCutShortProblem(firstBlock_, info_.fileLength));
            return false;
        }
        file_.seek(firstBlock_);
        return true;
    }

    void walkBlocks() {
        BlockScanner reader(file_, firstBlock_, info_.fileLength);
        ScannedBlock block;
        while (true) {
            const HeldRun counted = walkHeldBlocks(reader);
            if (watcher_ != nullptr) {
                if (counted.from != counted.to) watcher_->blocksAsStored(counted.from, counted.to);
                if (!watcher_->carryOn(reader.position())) {
                    stopped_ = true;
                    walkComplete_ = false;
                    return;
                }
            }
            const BlockRead read = reader.next(block);
            if (read == BlockRead::End) return;
            if (read == BlockRead::BadSize) {
                info_.problems.push_back(reader.failureMessage());
                walkComplete_ = false;
                return;
            }
            if (read != BlockRead::Block) {
                info_.problems.push_back(lastBlockCutShortProblem(info_.fileLength));
                walkComplete_ = false;
                return;
            }
            if (!takeBlock(block, reader.position())) return;
        }
    }

    // The blocks whole in the reader's buffer, in place, as long as they need
    // nothing but counting (and a note when the extraction would stop at
    // them): one that fails a check or has its unit rewritten is left to
    // next() and takeBlock. Returns the blocks it counted, as they lie in the
    // buffer. A function of its own: inlined into walkBlocks, whose calls
    // clobber registers, the loop kept its values on the stack (9
    // instructions more a block).
    struct HeldRun {
        const uint8_t* from;
        const uint8_t* to;
    };
    [[gnu::noinline]] HeldRun walkHeldBlocks(BlockScanner& reader) {
        const BlockScanner::Held held = reader.held();
        const uint8_t* at = held.bytes;
        const uint8_t* const end = held.bytes + held.size;
        int64_t largest = largest_.value();
        const uint8_t* lastLargest = nullptr;  // the last block that reached `largest`
        while (true) {
            KwxBlockHeader h;
            const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
            if (size == 0 || !countAndTallyIfPasses(h, size)) break;
            const int64_t t = h.timestamp();
            if (ExtractContToDdt::breaksTimestampRule(t)) {
                noteExtractionStop(held.positionOf(at + size));
            }
            if (t >= largest) {
                largest = t;
                lastLargest = at;
            }
            at += size;
        }
        if (at != held.bytes && !info_.hasBlocks) {  // the walk began at the first block
            info_.firstTimestamp = KwxBlockHeader::decode(held.bytes).timestamp();
            info_.hasBlocks = true;
        }
        reader.skipHeld(static_cast<size_t>(at - held.bytes));
        largest_.see(largest);
        if (lastLargest != nullptr) {
            const KwxBlockHeader h = KwxBlockHeader::decode(lastLargest);
            largestIsFileStop_ = h.Type == kEventBlock && h.Channel == MergeFiles::kFileStopChannel;
        }
        return {held.bytes, at};
    }

    // checkBlock, countBlock and tally in one look at the type: false, with
    // nothing counted, unless the block passes its checks as stored. A spike
    // block is counted in its cell only (the block count too, when the walk
    // ends), any other in the block count at once. `blockSize` is what
    // wholeBlockAt() gave.
    bool countAndTallyIfPasses(const KwxBlockHeader& h, size_t blockSize) {
        const int channel = h.Channel;
        if (h.Type == kSpikeBlock) {
            // 0..kMaxSpikeChannel in one unsigned test of the 16-bit field.
            if (static_cast<uint16_t>(h.Channel) > kMaxSpikeChannel) return false;
            // Units 0..4 in one unsigned test; a negative unit is refused.
            const auto unit = static_cast<uint16_t>(h.Unit);
            if (unit < kCountedUnits) {
                const size_t cell = SpikeCells::cell(static_cast<uint16_t>(channel), unit);
                ++spikeCells_.blocks[cell];
                if (blockSize == kBlockHeaderSize) ++spikeCells_.withoutSamples[cell];
            } else if (h.Unit < 0) {
                return false;
            } else {
                ++spikeCells_.blocks[SpikeCells::cell(static_cast<uint16_t>(channel),
                                                      SpikeCells::kOtherUnits)];
            }
        } else if (h.Type == kEventBlock) {
            if (channel < 0 || channel > kMaxEventChannel) return false;
            detail::addToCell(recounted_.EventCounts[channel], 1);
            tallies_.events.add(channel, 1);
        } else if (h.Type == kContinuousBlock) {
            if (channel < 0 || channel > kMaxSlowChannel) return false;
            const int32_t sampleCount = heldSampleCount(blockSize);
            detail::addToCell(recounted_.EventCounts[kSlowCountBase + channel], sampleCount);
            tallies_.continuousSamples.add(channel, static_cast<uint64_t>(sampleCount));
        } else {
            ++info_.otherBlocks;
        }
        if (h.Type != kSpikeBlock) ++info_.blockCount;
        return true;
    }

    // A block the extraction to DDT stops at, by the position after it.
    void noteExtractionStop(uint64_t position) {
        if (info_.extractionStopBlocks == 0) info_.extractionStopPosition = position;
        ++info_.extractionStopBlocks;
    }

    // False when the walk ends here (too many problems to list).
    bool takeBlock(ScannedBlock& block, uint64_t position) {
        ++info_.blockCount;
        KwxBlockHeader& h = block.header;
        if (ExtractContToDdt::breaksTimestampRule(h)) noteExtractionStop(position);
        if (auto message = checkBlock(h, UnsortedUnit::RewriteToZero, position)) {
            info_.problems.push_back(*message);
            if (info_.problems.size() < kMostProblemsListed) return true;
            info_.problems.push_back("Further problems are not listed");
            walkComplete_ = false;
            return false;
        }
        const int64_t t = h.timestamp();
        if (!info_.hasBlocks) info_.firstTimestamp = t;
        info_.hasBlocks = true;
        largest_.see(t);
        if (t == largest_.value()) {
            largestIsFileStop_ = h.Type == kEventBlock && h.Channel == MergeFiles::kFileStopChannel;
        }
        countBlock(recounted_, h, block.sampleCount);
        tally(h, block.sampleCount);
        if (watcher_ != nullptr) watcher_->block(h, block.sampleCount);
        return true;
    }

    // The block has passed checkBlock: its channel is in range for its type.
    void tally(const KwxBlockHeader& h, int32_t sampleCount) {
        switch (h.Type) {
            case kSpikeBlock: tallies_.spikes.add(h.Channel, 1); break;
            case kEventBlock: tallies_.events.add(h.Channel, 1); break;
            case kContinuousBlock:
                tallies_.continuousSamples.add(h.Channel, static_cast<uint64_t>(sampleCount));
                break;
            default: ++info_.otherBlocks; break;
        }
    }

    // The per-channel figures in flat tables while the walk runs (a map
    // lookup per block cost more than the rest of the walk), handed to the
    // info's maps when it ends: a channel has an entry once a block of it was
    // seen. A count of blocks is above zero once one was; a sum of samples
    // (a block may hold none) needs a flag of its own.
    template <int kLargestChannel, bool kMayAddZero>
    struct ChannelTally {
        std::array<uint64_t, kLargestChannel + 1> values{};
        std::array<bool, kMayAddZero ? kLargestChannel + 1 : 0> seen{};
        void add(int channel, uint64_t amount) {
            values[static_cast<size_t>(channel)] += amount;
            if constexpr (kMayAddZero) seen[static_cast<size_t>(channel)] = true;
        }
        bool wasSeen(int c) const {
            if constexpr (kMayAddZero) {
                return seen[static_cast<size_t>(c)];
            } else {
                return values[static_cast<size_t>(c)] != 0;
            }
        }
        void moveInto(std::map<int, uint64_t>& perChannel) {
            for (int c = 0; c <= kLargestChannel; ++c) {
                if (!wasSeen(c)) continue;
                perChannel[c] += values[static_cast<size_t>(c)];
                values[static_cast<size_t>(c)] = 0;
                if constexpr (kMayAddZero) seen[static_cast<size_t>(c)] = false;
            }
        }
    };
    // The spike blocks the walk of held blocks counts, one cell each (units
    // 0..4, then the other units of the channel), and apart those of units
    // 0..4 without samples: folded into the count tables and the per-channel
    // tally when the walk ends, instead of three counts a block. Rows of
    // eight cells in one flat table, so that a cell's index is one shift and add.
    struct SpikeCells {
        static constexpr int kOtherUnits = kCountedUnits;
        static constexpr size_t kRowCells = 8;
        static constexpr size_t kCells = kRowCells * (kMaxSpikeChannel + 1);
        std::array<uint64_t, kCells> blocks{};
        std::array<uint64_t, kCells> withoutSamples{};

        static size_t cell(uint16_t channel, uint16_t unit) {
            return size_t{channel} * kRowCells + unit;
        }
        // Returns the blocks counted.
        uint64_t foldInto(KwxFileHeader& counts, ChannelTally<kMaxSpikeChannel, false>& tally) {
            uint64_t counted = 0;
            for (uint16_t c = 0; c <= kMaxSpikeChannel; ++c) {
                uint64_t channelBlocks = blocks[cell(c, kOtherUnits)];
                for (uint16_t u = 0; u < kCountedUnits; ++u) {
                    const uint64_t all = blocks[cell(c, u)];
                    const uint64_t withSamples = all - withoutSamples[cell(c, u)];
                    // The cells are 32 bits and wrap, as when counted one by one.
                    detail::addToCell(counts.TimestampCounts[c][u],
                                      static_cast<int32_t>(static_cast<uint32_t>(all)));
                    detail::addToCell(counts.WaveformCounts[c][u],
                                      static_cast<int32_t>(static_cast<uint32_t>(withSamples)));
                    channelBlocks += all;
                }
                if (channelBlocks != 0) tally.add(c, channelBlocks);
                counted += channelBlocks;
            }
            *this = SpikeCells{};
            return counted;
        }
    };
    struct Tallies {
        ChannelTally<kMaxSpikeChannel, false> spikes;  // blocks
        ChannelTally<kMaxEventChannel, false> events;  // blocks
        ChannelTally<kMaxSlowChannel, true> continuousSamples;
        void moveInto(RecordingInfo& info) {
            spikes.moveInto(info.spikeBlocksPerChannel);
            events.moveInto(info.eventBlocksPerChannel);
            continuousSamples.moveInto(info.continuousSamplesPerChannel);
        }
    };

    void foldSpikeCells() { info_.blockCount += spikeCells_.foldInto(recounted_, tallies_.spikes); }

    void takeFigures() {
        if (!info_.hasBlocks) return;
        info_.lastTimestamp = largest_.value();
        if (info_.header.TickRate > 0) {
            info_.durationSeconds =
                static_cast<double>(info_.lastTimestamp - info_.firstTimestamp) /
                info_.header.TickRate;
        }
    }

    void noteExtractionStops() {
        if (info_.extractionStopBlocks == 0) return;
        const bool one = info_.extractionStopBlocks == 1;
        info_.notes.push_back(formatText(
            "%.0f %s a zero TimestampHigh and a TimestampLow of 2^31 or more (2^31 ticks are "
            "about 14.9 hours at 40 kHz); the extraction to DDT stops at %s (file position "
            "%.0f)",
            static_cast<double>(info_.extractionStopBlocks), one ? "block has" : "blocks have",
            one ? "it" : "the first of them", static_cast<double>(info_.extractionStopPosition)));
    }

    void checkHeaderAgainstBlocks() {
        const CountMismatches counts = compareCounts(info_.header, recounted_);
        const bool largestCounted = info_.header.LastTimestamp >= largest_.lastTimestamp();
        // The header file of the per-channel split keeps the input's headers
        // and every block but the spike blocks its tables still count.
        if (isChannelSplitHeaderFile(path_) ||
            (info_.spikeBlocksPerChannel.empty() && !counts.spikes.empty() &&
             counts.events.empty() && counts.slowSamples.empty() && largestCounted)) {
            info_.kind = RecordingKind::ChannelSplitHeaderFile;
            info_.notes.push_back(
                "A header file of the per-channel split (.kwx0): its count tables and "
                "LastTimestamp still count the spike blocks, which are in the channel files");
            return;
        }
        // The copy the extraction writes without the continuous data keeps the
        // source's count tables and LastTimestamp.
        if (info_.header.SlowChannelCount == 0 && info_.continuousSamplesPerChannel.empty() &&
            !counts.slowSamples.empty() && counts.spikes.empty() && counts.events.empty() &&
            largestCounted) {
            info_.kind = RecordingKind::CopyWithoutContinuousData;
            info_.notes.push_back(
                "A copy without its continuous data (extract-ddt --stripped): its header keeps "
                "the original's continuous sample counts and LastTimestamp");
            return;
        }
        append(info_.problems, counts.spikes);
        append(info_.problems, counts.events);
        append(info_.problems, counts.slowSamples);
        // A merge stamps each file's FileStop marker at the largest timestamp + 1
        // and LastTimestamp with the same value.
        const bool mergeMarkerEnds =
            largestIsFileStop_ &&
            info_.header.LastTimestamp == static_cast<double>(largest_.value());
        if (info_.header.LastTimestamp != largest_.lastTimestamp() && !mergeMarkerEnds) {
            info_.problems.push_back(formatText(
                "LastTimestamp in the header (%.0f) is not the largest block timestamp + 1 "
                "(%.0f)",
                info_.header.LastTimestamp, largest_.lastTimestamp()));
        }
    }

    FileReader& file_;
    const std::string& path_;
    RecordingInfo& info_;
    SurveyWatcher* watcher_;
    uint64_t firstBlock_ = 0;
    KwxFileHeader recounted_;
    LargestTimestamp largest_;
    Tallies tallies_;
    SpikeCells spikeCells_;
    bool largestIsFileStop_ = false;
    bool walkComplete_ = true;
    bool stopped_ = false;
};

Outcome surveyRecording(const std::string& path, RecordingInfo& info, RunEvents& events,
                        SurveyWatcher* watcher) {
    info = RecordingInfo{};
    // The walk reads past a small buffer, in large pieces, straight into its own.
    FileReader file(64 * 1024);
    // Read beside any run that holds the file; the stamps tell whether it
    // changed meanwhile.
    const auto before = fileStamp(path);
    if (!file.openShared(path)) {
        return stopWith(events, cannotOpenOriginalMessage(path));
    }
    info.fileLength = file.length();
    try {
        if (!RecordingSurvey(file, path, info, watcher).run()) return Outcome::Cancelled;
    } catch (const FileError& error) {
        events.error(error.what());
        return Outcome::FileError;
    }
    file.close();
    if (!before || fileStamp(path) != before) {
        info.problems.push_back(
            "The file changed while it was read (another program writes it); what is shown "
            "may not hold");
    }
    return Outcome::Done;
}

}  // namespace

RunResult readRecordingInfo(const std::string& path, RecordingInfo& info, RunEvents& events,
                            SurveyWatcher* watcher) {
    return reportRun(events,
                     [&] { return resultOf(surveyRecording(path, info, events, watcher)); });
}

}  // namespace kwx
