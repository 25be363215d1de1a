#include "operations/merge_files.h"

#include "formats/block_checks.h"
#include "formats/block_reader.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/kwx_block.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kwx {
namespace {

constexpr const char* kCannotOpenOutput = "Cannot open merged data file '%s'";
constexpr const char* kCannotOpenInput = "Cannot open data file '%s'";
constexpr const char* kDifferentTickRate = "File %s\nis incompatible with other files:\n";
constexpr const char* kDifferentSpikeChannels =
    "File %s\nis incompatible with other files:\ndifferent number of DSP channels";
constexpr const char* kDifferentSlowChannels =
    "File %s\n may be incompatible with other files:\ndifferent number of analog channels. "
    "Continuing anyway";
constexpr const char* kHeadersCutShort =
    "File %s\nends inside its headers and cannot be merged";
constexpr const char* kNoFilesToMerge = "There are no files to merge";
constexpr const char* kNegativeGap =
    "The gap between files cannot be negative (%d seconds); please enter 0 or more";
constexpr const char* kOutputIsInput =
    "Cannot save the merged file as '%s': it is one of the files to merge";

// Bytes 0..9 of the marker channel names, NUL padded as the merge always wrote them.
constexpr char kFileStartName[10] = {'F', 'i', 'l', 'e', 'S', 't', 'a', 'r', 't', '\0'};
constexpr char kFileStopName[10] = {'F', 'i', 'l', 'e', 'S', 't', 'o', 'p', '\0', '\0'};

// Copies n bytes; false when the source ends first (what it held is copied).
bool copyBytes(FileReader& source, FileWriter& output, uint64_t n) {
    uint8_t chunk[64 * 1024];
    while (n > 0) {
        const size_t ask = static_cast<size_t>(std::min<uint64_t>(n, sizeof chunk));
        const size_t got = source.read(chunk, ask);
        output.write(chunk, got);
        if (got < ask) return false;
        n -= got;
    }
    return true;
}

uint64_t nonNegative(int32_t count) { return count > 0 ? static_cast<uint64_t>(count) : 0; }

enum class Outcome { Continue, Failed, Cancelled };

// One merge run: the output, the merged header and the running totals.
class MergeRun {
public:
    MergeRun(const MergeFilesParams& params, RunEvents& host)
        : p_(params), host_(host), progress_(host, MergeFiles::kProgressRange) {}

    RunResult run();

private:
    bool refused();
    bool sizingPass();
    Outcome mergeFile(size_t index);
    void copyFirstFileHeaders(FileReader& source, const KwxFileHeader& header);
    Outcome checkLaterFileHeader(FileReader& source, const KwxFileHeader& header,
                                 const std::string& path);
    Outcome copyBlocks(FileReader& source);
    void writeMarker(int16_t channel, int64_t ticks);
    void finish();

    const MergeFilesParams& p_;
    RunEvents& host_;
    ProgressReporter progress_;
    FileWriter output_;
    KwxFileHeader merged_;
    LargestTimestamp largest_;
    int64_t fileOffset_ = 0;
    uint64_t totalSize_ = 0;
    uint64_t bytesDone_ = 0;
    KwxBlock block_;
};

bool MergeRun::refused() {
    if (p_.inputPaths.empty()) {
        host_.message(kNoFilesToMerge);
        return true;
    }
    if (p_.gapSeconds < 0) {
        host_.message(formatText(kNegativeGap, p_.gapSeconds));
        return true;
    }
    // The output is created before any input is opened: one that names an
    // input would empty it.
    if (OutputGuard(p_.inputPaths).inputNamedBy(p_.outputPath)) {
        host_.message(formatText(kOutputIsInput, p_.outputPath.c_str()));
        return true;
    }
    return false;
}

// Every input is opened once for its size before anything is merged.
bool MergeRun::sizingPass() {
    for (const auto& path : p_.inputPaths) {
        FileReader source(0);
        if (!source.open(path)) {
            host_.message(formatText(kCannotOpenInput, path.c_str()));
            return false;
        }
        totalSize_ += source.length();
    }
    return true;
}

RunResult MergeRun::run() {
    if (refused()) return RunResult::Failed;
    if (!output_.create(p_.outputPath)) {
        host_.message(formatText(kCannotOpenOutput, p_.outputPath.c_str()));
        return RunResult::Failed;
    }
    if (!sizingPass()) {
        output_.abandon();  // the empty output stays, as the run never began
        return RunResult::Failed;
    }

    host_.reached(RunPoint::CopyingBegins);
    host_.progressRange(0, MergeFiles::kProgressRange);
    host_.progress(0);

    Outcome outcome = Outcome::Continue;
    try {
        for (size_t k = 0; k < p_.inputPaths.size() && outcome == Outcome::Continue; ++k) {
            outcome = mergeFile(k);
        }
        if (outcome == Outcome::Continue) finish();
    } catch (const FileError& error) {
        // The system failed a read or write: the message names the file.
        host_.message(error.what());
        outcome = Outcome::Failed;
    }
    if (outcome != Outcome::Continue) {
        output_.abandon();
        std::error_code ignored;
        std::filesystem::remove(p_.outputPath, ignored);
    }

    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    switch (outcome) {
        case Outcome::Continue: return RunResult::Completed;
        case Outcome::Cancelled: return RunResult::Cancelled;
        case Outcome::Failed: break;
    }
    return RunResult::Failed;
}

Outcome MergeRun::mergeFile(size_t index) {
    const std::string& path = p_.inputPaths[index];
    FileReader source;
    if (!source.open(path)) {
        host_.message(formatText(kCannotOpenInput, path.c_str()));
        return Outcome::Failed;
    }
    KwxFileHeader header;
    // The output's channel headers come from the first file and its header
    // counts them: a file cut short inside them would leave the blocks out of
    // place. Any file that ends there has lost its data anyway.
    if (!readFileHeader(source, header) || header.dataOffset() > source.length()) {
        host_.message(formatText(kHeadersCutShort, path.c_str()));
        return Outcome::Failed;
    }
    if (index == 0) {
        copyFirstFileHeaders(source, header);
    } else if (checkLaterFileHeader(source, header, path) == Outcome::Failed) {
        return Outcome::Failed;
    }

    if (p_.markerFlag) writeMarker(MergeFiles::kFileStartChannel, fileOffset_);
    progress_.restart();
    const Outcome outcome = copyBlocks(source);
    if (outcome != Outcome::Continue) return outcome;
    bytesDone_ += source.length();
    source.close();

    if (p_.markerFlag) {
        writeMarker(MergeFiles::kFileStopChannel, saturatingAdd(largest_.value(), 1));
    }
    // 64-bit product: any int32 gap times any int32 tick rate fits.
    const int64_t gapTicks = int64_t{p_.gapSeconds} * int64_t{merged_.TickRate};
    fileOffset_ = saturatingAdd(largest_.value(), gapTicks);
    return Outcome::Continue;
}

// The first file gives the output its header and channel headers; the two
// marker event channel headers go right after its own event channel headers.
void MergeRun::copyFirstFileHeaders(FileReader& source, const KwxFileHeader& header) {
    merged_ = header;
    merged_.resetCounts();
    writeFileHeader(output_, merged_);

    copyBytes(source, output_, kChannelHeaderSize * nonNegative(merged_.SpikeChannelCount));
    // Marker headers take every byte but the name and channel from the last event header.
    std::array<uint8_t, kEventChannelHeaderSize> record{};
    std::array<uint8_t, kEventChannelHeaderSize> lastEventHeader{};
    for (uint64_t i = 0; i < nonNegative(merged_.EventChannelCount); ++i) {
        const size_t got = source.read(record.data(), record.size());
        output_.write(record.data(), got);
        if (got < record.size()) break;
        lastEventHeader = record;
    }
    if (p_.markerFlag) {
        for (const auto& [name, channel] :
             {std::pair{kFileStartName, MergeFiles::kFileStartChannel},
              std::pair{kFileStopName, MergeFiles::kFileStopChannel}}) {
            KwxEventChannelHeader marker = KwxEventChannelHeader::decode(lastEventHeader.data());
            std::memcpy(marker.Name.data(), name, sizeof kFileStartName);
            marker.Channel = channel;
            marker.encode(record.data());
            output_.write(record.data(), record.size());
        }
    }
    copyBytes(source, output_, kSlowChannelHeaderSize * nonNegative(merged_.SlowChannelCount));
}

// A later file must match the first in tick rate and spike channels; a
// different number of slow channels is only a warning. Its own channel
// headers are skipped.
Outcome MergeRun::checkLaterFileHeader(FileReader& source, const KwxFileHeader& header,
                                       const std::string& path) {
    if (header.TickRate != merged_.TickRate) {
        host_.message(formatText(kDifferentTickRate, path.c_str()));
        return Outcome::Failed;
    }
    if (header.SpikeChannelCount != merged_.SpikeChannelCount) {
        host_.message(formatText(kDifferentSpikeChannels, path.c_str()));
        return Outcome::Failed;
    }
    if (header.SlowChannelCount != merged_.SlowChannelCount) {
        host_.message(formatText(kDifferentSlowChannels, path.c_str()));
    }
    source.seek(header.dataOffset());
    return Outcome::Continue;
}

Outcome MergeRun::copyBlocks(FileReader& source) {
    BlockReader reader(source, source.position(), source.length());
    while (true) {
        const BlockRead read = reader.next(block_);
        if (read == BlockRead::BadSize) {
            host_.message(reader.failureMessage());
            return Outcome::Failed;
        }
        if (read != BlockRead::Block) break;  // the end, or a block cut short by it

        const int64_t t = saturatingAdd(block_.header.timestamp(), fileOffset_);
        block_.header.setTimestamp40(t);
        largest_.see(t);  // every written block counts, whatever its type
        // The merge refuses unsorted spikes (unit -1) instead of rewriting them.
        if (auto message = checkBlock(block_.header, UnsortedUnit::Refuse, reader.position())) {
            host_.message(*message);
            return Outcome::Failed;
        }
        countBlock(merged_, block_.header, block_.sampleCount);
        writeBlock(output_, block_);

        const double done =
            static_cast<double>(bytesDone_) + static_cast<double>(reader.position());
        if (progress_.update(done, static_cast<double>(totalSize_)) && host_.cancelRequested()) {
            return Outcome::Cancelled;
        }
    }
    return Outcome::Continue;
}

// FileStart and FileStop events. With EventWaveformMode 2 every event block of
// the recording carries one zero waveform, and so do the markers. They do not
// move the largest timestamp.
void MergeRun::writeMarker(int16_t channel, int64_t ticks) {
    KwxBlock marker;
    marker.header.Type = kEventBlock;
    marker.header.Channel = channel;
    marker.header.Unit = 0;
    marker.header.setTimestamp40(ticks);
    const int32_t points = merged_.PointsPerWaveform;
    // A waveform longer than any block may hold would make the output unreadable.
    if (merged_.EventWaveformMode == 2 && points >= 0 && points <= kMaxBlockSamples) {
        marker.header.WaveformCount = 1;
        marker.header.WordsPerWaveform = static_cast<int16_t>(points);
        marker.sampleCount = points;  // sampleBytes start out all zero
    }
    countBlock(merged_, marker.header, marker.sampleCount);
    writeBlock(output_, marker);
}

void MergeRun::finish() {
    // The count says how many event channel headers were written; a negative
    // count of the first file stood for none.
    if (p_.markerFlag) {
        merged_.EventChannelCount = static_cast<int32_t>(nonNegative(merged_.EventChannelCount) + 2);
    }
    finaliseOutput(output_, merged_, largest_);
}


}  // namespace

RunResult MergeFiles::run(RunEvents& host) {
    return reportRun(host, [&] { return MergeRun(params_, host).run(); });
}

}  // namespace kwx
