#pragma once
// A read-only survey of a KWX recording: its header, channel names, what its
// blocks hold, and every inconsistency found on the way.

#include "formats/kwx_format.h"
#include "operations/run_events.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kwx {

// What the blocks show a KWX layout to be.
enum class RecordingKind {
    Recording,
    ChannelSplitHeaderFile,     // the .kwx0 of the per-channel split
    CopyWithoutContinuousData,  // the stripped copy the extraction writes
};

struct RecordingInfo {
    RecordingKind kind = RecordingKind::Recording;
    uint64_t fileLength = 0;
    KwxFileHeader header;
    std::vector<KwxEventChannelHeader> eventChannels;
    std::vector<KwxSlowChannelHeader> slowChannels;

    uint64_t blockCount = 0;
    std::map<int, uint64_t> spikeBlocksPerChannel;
    std::map<int, uint64_t> eventBlocksPerChannel;
    std::map<int, uint64_t> continuousSamplesPerChannel;
    uint64_t otherBlocks = 0;

    bool hasBlocks = false;
    int64_t firstTimestamp = 0;
    int64_t lastTimestamp = 0;     // the largest block timestamp
    double durationSeconds = 0.0;  // (largest - first) / TickRate

    std::vector<std::string> problems;

    // Blocks the extraction to DDT stops at (ExtractContToDdt::breaksTimestampRule):
    // how many, and the file position just past the first one and its samples,
    // where the extraction reports it. Not a problem of the file.
    uint64_t extractionStopBlocks = 0;
    uint64_t extractionStopPosition = 0;
    // Remarks that are not problems, such as the one on those blocks.
    std::vector<std::string> notes;
};

// What a face that shows more than the survey lists (the recording view's
// picture) sees of the survey's walk, so that it needs no walk of its own.
class SurveyWatcher {
public:
    virtual ~SurveyWatcher() = default;
    // Once the headers are read, before the first block.
    virtual void headersRead(const RecordingInfo& info) = 0;
    // Every block that passes its checks, in file order: the whole blocks
    // [from, to) as stored, which need no change, or one block as checked
    // (unit -1 taken as 0).
    virtual void blocksAsStored(const uint8_t* from, const uint8_t* to) = 0;
    virtual void block(const KwxBlockHeader& header, int32_t sampleCount) = 0;
    // Between pieces of the walk, with the file position reached; false
    // stops the walk.
    virtual bool carryOn(uint64_t position) = 0;
};

// A short run (started, ended): Completed with what is wrong with the file in
// info.problems; Failed, after the error, when the file cannot be read at all;
// Cancelled when the watcher stopped the walk (info then holds what was seen).
RunResult readRecordingInfo(const std::string& path, RecordingInfo& info, RunEvents& events,
                            SurveyWatcher* watcher = nullptr);

}  // namespace kwx
