#include "operations/recording_info.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"
#include "operations/extract_cont_to_ddt.h"
#include "operations/merge_files.h"

#include <algorithm>
#include <cstring>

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

void readChannelHeaders(FileReader& file, RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    std::vector<uint8_t> record(kChannelHeaderSize);
    for (int32_t i = 0; i < h.SpikeChannelCount; ++i) {
        if (file.read(record.data(), kChannelHeaderSize) < kChannelHeaderSize) return;
    }
    for (int32_t i = 0; i < h.EventChannelCount; ++i) {
        if (file.read(record.data(), kEventChannelHeaderSize) < kEventChannelHeaderSize) return;
        info.eventChannels.push_back(KwxEventChannelHeader::decode(record.data()));
    }
    for (int32_t i = 0; i < h.SlowChannelCount; ++i) {
        if (file.read(record.data(), kSlowChannelHeaderSize) < kSlowChannelHeaderSize) return;
        info.slowChannels.push_back(KwxSlowChannelHeader::decode(record.data()));
    }
}

void compareCounts(const KwxFileHeader& stored, const KwxFileHeader& recounted,
                   RecordingInfo& info) {
    for (int c = 0; c < kCountRows; ++c) {
        for (int u = 0; u < kCountedUnits; ++u) {
            if (stored.TimestampCounts[c][u] != recounted.TimestampCounts[c][u] ||
                stored.WaveformCounts[c][u] != recounted.WaveformCounts[c][u]) {
                info.problems.push_back(formatText(
                    "Spike counts of channel %d unit %d in the header (%d, %d) do not match the "
                    "blocks (%d, %d)",
                    c, u, stored.TimestampCounts[c][u], stored.WaveformCounts[c][u],
                    recounted.TimestampCounts[c][u], recounted.WaveformCounts[c][u]));
            }
        }
    }
    for (int i = 0; i < kEventCountCells; ++i) {
        if (stored.EventCounts[i] != recounted.EventCounts[i]) {
            info.problems.push_back(formatText(
                "EventCounts cell %d in the header (%d) does not match the blocks (%d)", i,
                stored.EventCounts[i], recounted.EventCounts[i]));
        }
    }
}

}  // namespace

std::string readRecordingInfo(const std::string& path, RecordingInfo& info) {
    info = RecordingInfo{};
    FileReader file;
    if (!file.open(path)) return formatText("Cannot open original data file '%s'", path.c_str());
    info.fileLength = file.length();
    try {
        if (!readFileHeader(file, info.header)) {
            info.problems.push_back("The file ends inside its 7504-byte file header");
            return {};
        }
        readChannelHeaders(file, info);
        const uint64_t firstBlock = info.header.dataOffset();
        if (firstBlock > info.fileLength) {
            info.problems.push_back(formatText(
                "The file ends inside its channel headers (%.0f bytes announced, %.0f present)",
                static_cast<double>(firstBlock), static_cast<double>(info.fileLength)));
            return {};
        }
        file.seek(firstBlock);

        KwxFileHeader recounted = info.header;
        recounted.resetCounts();
        LargestTimestamp largest;
        bool largestIsFileStop = false;
        BlockScanner reader(file, firstBlock, info.fileLength);
        ScannedBlock block;
        bool walkComplete = true;
        while (true) {
            const BlockRead read = reader.next(block);
            if (read == BlockRead::End) break;
            if (read == BlockRead::BadSize) {
                info.problems.push_back(reader.failureMessage());
                walkComplete = false;
                break;
            }
            if (read != BlockRead::Block) {
                info.problems.push_back(formatText(
                    "The last block is cut short by the end of the file at position %.0f",
                    static_cast<double>(info.fileLength)));
                walkComplete = false;
                break;
            }
            ++info.blockCount;
            KwxBlockHeader& h = block.header;
            if (ExtractContToDdt::breaksTimestampRule(h)) {
                if (info.extractionStopBlocks == 0) info.extractionStopPosition = reader.position();
                ++info.extractionStopBlocks;
            }
            if (auto message = checkBlock(h, UnsortedUnit::RewriteToZero, reader.position())) {
                info.problems.push_back(*message);
                if (info.problems.size() >= kMostProblemsListed) {
                    info.problems.push_back("Further problems are not listed");
                    walkComplete = false;
                    break;
                }
                continue;
            }
            const int64_t t = h.timestamp();
            if (!info.hasBlocks) info.firstTimestamp = t;
            info.hasBlocks = true;
            largest.see(t);
            if (t == largest.value()) {
                largestIsFileStop = h.Type == kEventBlock && h.Channel == MergeFiles::kFileStopChannel;
            }
            countBlock(recounted, h, block.sampleCount);
            switch (h.Type) {
                case kSpikeBlock: ++info.spikeBlocksPerChannel[h.Channel]; break;
                case kEventBlock: ++info.eventBlocksPerChannel[h.Channel]; break;
                case kContinuousBlock:
                    info.continuousSamplesPerChannel[h.Channel] +=
                        static_cast<uint64_t>(block.sampleCount);
                    break;
                default: ++info.otherBlocks; break;
            }
        }
        if (info.hasBlocks) {
            info.lastTimestamp = largest.value();
            if (info.header.TickRate > 0) {
                info.durationSeconds =
                    static_cast<double>(info.lastTimestamp - info.firstTimestamp) /
                    info.header.TickRate;
            }
        }
        if (info.extractionStopBlocks > 0) {
            const bool one = info.extractionStopBlocks == 1;
            info.notes.push_back(formatText(
                "%.0f %s a zero TimestampHigh and a TimestampLow of 2^31 or more (2^31 ticks are "
                "about 14.9 hours at 40 kHz); the extraction to DDT stops at %s (file position "
                "%.0f)",
                static_cast<double>(info.extractionStopBlocks), one ? "block has" : "blocks have",
                one ? "it" : "the first of them", static_cast<double>(info.extractionStopPosition)));
        }
        if (walkComplete && info.problems.empty() && !isChannelSplitHeaderFile(path)) {
            compareCounts(info.header, recounted, info);
            // A merge stamps each file's FileStop marker at the largest timestamp + 1
            // and LastTimestamp with the same value.
            const bool mergeMarkerEnds =
                largestIsFileStop && info.header.LastTimestamp == static_cast<double>(largest.value());
            if (info.header.LastTimestamp != largest.lastTimestamp() && !mergeMarkerEnds) {
                info.problems.push_back(formatText(
                    "LastTimestamp in the header (%.0f) is not the largest block timestamp + 1 "
                    "(%.0f)",
                    info.header.LastTimestamp, largest.lastTimestamp()));
            }
        }
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

}  // namespace kwx
