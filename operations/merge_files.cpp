#include "operations/merge_files.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/held_blocks.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/progress_reporter.h"
#include "operations/internal/source_kind.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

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
constexpr const char* kHeadersCutShort = "File %s\nends inside its headers and cannot be merged";
constexpr const char* kNoFilesToMerge = "There are no files to merge";
constexpr const char* kNegativeGap =
    "The gap between files cannot be negative (%d seconds); please enter 0 or more";
constexpr const char* kOutputIsInput =
    "Cannot save the merged file as '%s': it is one of the files to merge";

// Bytes 0..9 of the marker channel names, NUL padded as the merge always wrote them.
constexpr char kFileStartName[10] = {'F', 'i', 'l', 'e', 'S', 't', 'a', 'r', 't', '\0'};
constexpr char kFileStopName[10] = {'F', 'i', 'l', 'e', 'S', 't', 'o', 'p', '\0', '\0'};

uint64_t nonNegative(int32_t count) { return count > 0 ? static_cast<uint64_t>(count) : 0; }

// One merge run: the output, with the merged header, and the running totals.
class MergeRun {
public:
    MergeRun(const MergeFilesParams& params, RunEvents& host)
        : p_(params),
          host_(host),
          progress_(host, MergeFiles::kProgressRange),
          output_(OnFailure::Remove, params.sync) {}

    RunResult run();

private:
    Outcome refusal();
    Outcome sizingPass();
    Outcome mergeAll();
    Outcome mergeFile(size_t index);
    Outcome openWhole(FileReader& source, KwxFileHeader& header, const std::string& path);
    void copyFirstFileHeaders(FileReader& source, const KwxFileHeader& header);
    void writeMarkerHeaders(const std::array<uint8_t, kEventChannelHeaderSize>& lastEventHeader);
    Outcome checkLaterFileHeader(FileReader& source, const KwxFileHeader& header,
                                 const std::string& path);
    Outcome copyBlocks(FileReader& source);
    std::optional<Outcome> walkHeldBlocks(BlockScanner& scanner);
    void writeMarker(int16_t channel, int64_t ticks);
    void finish();

    const MergeFilesParams& p_;
    RunEvents& host_;
    ProgressReporter progress_;
    // Nothing of a failed merge stays on disk.
    KwxOutput output_;
    int64_t fileOffset_ = 0;
    uint64_t totalSize_ = 0;
    uint64_t bytesDone_ = 0;
};

RunResult MergeRun::run() {
    if (refusal() != Outcome::Done) return RunResult::Failed;
    if (!output_.create(p_.outputPath)) {
        host_.error(formatText(kCannotOpenOutput, p_.outputPath.c_str()));
        return RunResult::Failed;
    }
    if (sizingPass() != Outcome::Done) {
        output_.keep();  // the empty output stays, as the run never began
        return RunResult::Failed;
    }

    host_.reached(RunPoint::CopyingBegins);
    host_.progressRange(0, MergeFiles::kProgressRange);
    host_.progress(0);
    const Outcome outcome = mergeAll();
    if (outcome != Outcome::Done) output_.abandon();  // gone before the run reports its end
    host_.progress(0);
    host_.reached(RunPoint::CopyingEnds);
    return resultOf(outcome);
}

Outcome MergeRun::refusal() {
    if (p_.inputPaths.empty()) return stopWith(host_, kNoFilesToMerge);
    if (p_.gapSeconds < 0) return stopWith(host_, formatText(kNegativeGap, p_.gapSeconds));
    // The output is created before any input is opened: one that names an
    // input would empty it.
    if (OutputGuard(p_.inputPaths).inputNamedBy(p_.outputPath)) {
        return stopWith(host_, formatText(kOutputIsInput, p_.outputPath.c_str()));
    }
    return Outcome::Done;
}

// Every input is opened once for its size before anything is merged.
Outcome MergeRun::sizingPass() {
    for (const auto& path : p_.inputPaths) {
        FileReader source(0);
        if (!source.open(path)) return stopWith(host_, formatText(kCannotOpenInput, path.c_str()));
        totalSize_ += source.length();
    }
    return Outcome::Done;
}

Outcome MergeRun::mergeAll() {
    try {
        for (size_t k = 0; k < p_.inputPaths.size(); ++k) {
            const Outcome outcome = mergeFile(k);
            if (outcome != Outcome::Done) return outcome;
        }
        finish();
        return Outcome::Done;
    } catch (const FileError& error) {
        // The system failed a read or write: the message names the file.
        host_.error(error.what());
        return Outcome::FileError;
    }
}

Outcome MergeRun::mergeFile(size_t index) {
    const std::string& path = p_.inputPaths[index];
    FileReader source(64 * 1024);  // the blocks are read past its buffer, in large pieces
    KwxFileHeader header;
    if (const Outcome opened = openWhole(source, header, path); opened != Outcome::Done) {
        return opened;
    }
    if (index == 0) {
        copyFirstFileHeaders(source, header);
    } else if (const Outcome checked = checkLaterFileHeader(source, header, path);
               checked != Outcome::Done) {
        return checked;
    }

    if (p_.addFileMarkers) writeMarker(MergeFiles::kFileStartChannel, fileOffset_);
    progress_.restart();
    const Outcome outcome = copyBlocks(source);
    if (outcome != Outcome::Done) return outcome;  // the output is removed
    output_.flushBlocks();
    bytesDone_ += source.length();
    source.close();

    const int64_t largest = output_.largestTimestamp();
    if (p_.addFileMarkers) writeMarker(MergeFiles::kFileStopChannel, saturatingAdd(largest, 1));
    // 64-bit product: any int32 gap times any int32 tick rate fits.
    const int64_t gapTicks = int64_t{p_.gapSeconds} * int64_t{output_.header().TickRate};
    fileOffset_ = saturatingAdd(largest, gapTicks);
    return Outcome::Done;
}

// The output's channel headers come from the first file and its header counts
// them: a file cut short inside them would leave the blocks out of place. Any
// file that ends there has lost its data anyway.
Outcome MergeRun::openWhole(FileReader& source, KwxFileHeader& header, const std::string& path) {
    if (!source.open(path)) return stopWith(host_, formatText(kCannotOpenInput, path.c_str()));
    if (const Outcome kind = checkKwxSource(source, path, host_, kHeadersCutShort);
        kind != Outcome::Done) {
        return kind;
    }
    if (!readFileHeader(source, header) || header.dataOffset() > source.length()) {
        return stopWith(host_, formatText(kHeadersCutShort, path.c_str()));
    }
    return Outcome::Done;
}

// The first file gives the output its header and channel headers; the two
// marker event channel headers go right after its own event channel headers.
void MergeRun::copyFirstFileHeaders(FileReader& source, const KwxFileHeader& header) {
    output_.writeHeader(header);
    output_.copySectionBytes(source, kChannelHeaderSize * nonNegative(header.SpikeChannelCount));
    std::array<uint8_t, kEventChannelHeaderSize> record{};
    std::array<uint8_t, kEventChannelHeaderSize> lastEventHeader{};
    for (uint64_t i = 0; i < nonNegative(header.EventChannelCount); ++i) {
        const size_t got = source.read(record.data(), record.size());
        output_.writeSectionBytes(record.data(), got);
        if (got < record.size()) break;
        lastEventHeader = record;
    }
    if (p_.addFileMarkers) writeMarkerHeaders(lastEventHeader);
    output_.copySectionBytes(source, kSlowChannelHeaderSize * nonNegative(header.SlowChannelCount));
    output_.beginBlocks();
}

// Marker headers take every byte but the name and channel from the last event header.
void MergeRun::writeMarkerHeaders(
    const std::array<uint8_t, kEventChannelHeaderSize>& lastEventHeader) {
    for (const auto& [name, channel] : {std::pair{kFileStartName, MergeFiles::kFileStartChannel},
                                        std::pair{kFileStopName, MergeFiles::kFileStopChannel}}) {
        KwxEventChannelHeader marker = KwxEventChannelHeader::decode(lastEventHeader.data());
        std::memcpy(marker.Name.data(), name, sizeof kFileStartName);
        marker.Channel = channel;
        std::array<uint8_t, kEventChannelHeaderSize> record{};
        marker.encode(record.data());
        output_.writeSectionBytes(record.data(), record.size());
    }
}

// A later file must match the first in tick rate and spike channels; a
// different number of slow channels is only a warning. Its own channel
// headers are skipped.
Outcome MergeRun::checkLaterFileHeader(FileReader& source, const KwxFileHeader& header,
                                       const std::string& path) {
    const KwxFileHeader& merged = output_.header();
    if (header.TickRate != merged.TickRate) {
        return stopWith(host_, formatText(kDifferentTickRate, path.c_str()));
    }
    if (header.SpikeChannelCount != merged.SpikeChannelCount) {
        return stopWith(host_, formatText(kDifferentSpikeChannels, path.c_str()));
    }
    if (header.SlowChannelCount != merged.SlowChannelCount) {
        host_.notice(formatText(kDifferentSlowChannels, path.c_str()));
    }
    source.seek(header.dataOffset());
    return Outcome::Done;
}

Outcome MergeRun::copyBlocks(FileReader& source) {
    BlockScanner scanner(source, source.position(), source.length());
    ScannedBlock block;
    while (true) {
        if (const std::optional<Outcome> ended = walkHeldBlocks(scanner)) return *ended;
        const BlockRead read = scanner.next(block);
        if (read == BlockRead::BadSize) return stopWith(host_, scanner.failureMessage());
        if (read != BlockRead::Block) return Outcome::Done;  // the end, or a block cut short by it

        // The merge refuses unsorted spikes (unit -1) instead of rewriting them.
        if (auto message = checkBlock(block.header, UnsortedUnit::Refuse, scanner.position())) {
            return stopWith(host_, *message);
        }
        // Every written block moves the largest timestamp, whatever its type.
        // Only blocks that keep their timestamps can pass unchanged.
        const int64_t ticks = saturatingAdd(block.header.timestamp(), fileOffset_);
        if (fileOffset_ == 0) {
            output_.passBlock(block, ticks, scanner);
        } else {
            output_.writeBlock(block, ticks);
        }

        const double done =
            static_cast<double>(bytesDone_) + static_cast<double>(scanner.position());
        if (progress_.update(done, static_cast<double>(totalSize_)) && host_.cancelRequested()) {
            return Outcome::Cancelled;
        }
    }
}

// The blocks whole in the scanner's buffer, in place, as long as each passes
// its checks as stored: counted there, restamped there when the file moves
// (then written with the buffer), else passed on as a run of the source. A
// block that takes more (a refusal, a timestamp beyond 40 bits in the first
// file) is left to copyBlocks, one by one. An outcome when the walk ends here.
std::optional<Outcome> MergeRun::walkHeldBlocks(BlockScanner& scanner) {
    const BlockScanner::Held held = scanner.held();
    uint8_t* const bytes = scanner.changeableHeld();
    if (bytes == nullptr) return std::nullopt;
    const uint8_t* const end = bytes + held.size;
    KwxFileHeader& counts = output_.header();
    const double total = static_cast<double>(totalSize_);
    // The progress moves no earlier than this byte of the buffer.
    const auto quietUntil = [&]() -> const uint8_t* {
        const uint64_t quiet = progress_.quietBelow(total);
        const uint64_t from = bytesDone_ + held.offset;
        return bytes + (quiet > from ? std::min<uint64_t>(quiet - from, held.size) : 0);
    };
    const uint8_t* quiet = quietUntil();
    const bool restamp = fileOffset_ != 0;
    uint8_t* at = bytes;
    int64_t largest = 0;
    std::optional<Outcome> ended;
    while (true) {
        KwxBlockHeader h;
        const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
        if (size == 0) break;
        const int64_t t = h.timestamp();
        const int64_t ticks = restamp ? saturatingAdd(t, fileOffset_) : t;
        if ((!restamp && (t >> 40) != 0) ||
            !countIfPassesAsStored(counts, h, size)) {
            break;
        }
        if (restamp) {
            h.setTimestamp40(ticks);
            storeU16(at + 2, h.TimestampHigh);
            storeU32(at + 4, h.TimestampLow);
        }
        largest = std::max(largest, ticks);
        at += size;
        if (at >= quiet) {
            const double done =
                static_cast<double>(bytesDone_) +
                static_cast<double>(held.offset + static_cast<uint64_t>(at - bytes));
            if (progress_.update(done, total) && host_.cancelRequested()) {
                ended = Outcome::Cancelled;
                break;
            }
            quiet = quietUntil();
        }
    }
    const size_t walked = static_cast<size_t>(at - bytes);
    output_.seeTimestamp(largest);
    if (restamp) {
        output_.writeCountedBlocks(bytes, walked);
    } else {
        output_.passHeldBlocks(held, held.bytes, walked, scanner);
    }
    scanner.skipHeld(walked);
    return ended;
}

// FileStart and FileStop events. With EventWaveformMode 2 every event block of
// the recording carries one zero waveform, and so do the markers.
void MergeRun::writeMarker(int16_t channel, int64_t ticks) {
    static constexpr std::array<uint8_t, 2 * kMaxBlockSamples> kZeroWaveform{};
    KwxBlockHeader marker;
    marker.Type = kEventBlock;
    marker.Channel = channel;
    marker.Unit = 0;
    const KwxFileHeader& merged = output_.header();
    const int32_t points = merged.PointsPerWaveform;
    size_t sampleBytes = 0;
    // A waveform longer than any block may hold would make the output unreadable.
    if (merged.EventWaveformMode == 2 && points >= 0 && points <= kMaxBlockSamples) {
        marker.WaveformCount = 1;
        marker.WordsPerWaveform = static_cast<int16_t>(points);
        sampleBytes = 2 * static_cast<size_t>(points);
    }
    output_.writeMarkerBlock(marker, ticks, {kZeroWaveform.data(), sampleBytes});
}

void MergeRun::finish() {
    // The count says how many event channel headers were written; a negative
    // count of the first file stood for none.
    KwxFileHeader& merged = output_.header();
    if (p_.addFileMarkers) {
        merged.EventChannelCount = static_cast<int32_t>(nonNegative(merged.EventChannelCount) + 2);
    }
    output_.finish();
}

}  // namespace

RunResult MergeFiles::run(RunEvents& host) {
    return reportRun(host, [&] { return MergeRun(params_, host).run(); });
}

}  // namespace kwx
