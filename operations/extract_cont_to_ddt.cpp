#include "operations/extract_cont_to_ddt.h"

#include "formats/block_scanner.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/kwx_format.h"
#include "formats/partial_output.h"
#include "formats/text_format.h"
#include "operations/frame_ring.h"
#include "operations/output_guard.h"
#include "operations/progress_reporter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace kwx {
namespace {

constexpr const char* kCannotOpenSource = "Cannot open original data file '%s'";
constexpr const char* kCannotOpenDdt = "Cannot open ddt data file '%s'";
constexpr const char* kCannotOpenStripped = "Cannot open kwx data file '%s'";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original KWX file; choose another name";
constexpr const char* kOutputsCollide =
    "The DDT output and the stripped KWX output are the same file '%s'; choose two different names";
constexpr const char* kHeadersCutShort =
    "The original data file '%s' ends inside its headers; its continuous data cannot be "
    "extracted.";
constexpr const char* kMixedChannels =
    "There are differences between channels in digitizing frequency or pre-amp gain. The DDT "
    "file format only supports a single value of these parameters. The continuous data in this "
    "file cannot be extracted to ddt.";
constexpr const char* kNoChannels = "There are no continuous data channels present in this file.";
constexpr const char* kTooManyChannels =
    "There are too many continuous data channels present in this file.";
constexpr const char* kInvalidTimestamp =
    "Invalid timestamp at file position %.0f.\nKwxUtil will close the subset file\nso that the "
    "first %.1f MB of the original file could still be used.";
constexpr const char* kBufferOverflow = "Internal buffer overflow. Please contact Corvane.";
constexpr const char* kFileError = "Error reading file %s";

constexpr double kMegabyte = 1048576.0;
// A block names its slow channel with an int16, so no block reaches a header past this.
constexpr int32_t kNameableSlowChannels = std::numeric_limits<int16_t>::max() + 1;
// How often a long walk looks whether the command line was interrupted.
constexpr uint64_t kBlocksBetweenCancelChecks = 4096;

// The enabled slow channels of a recording and what their headers say.
struct ContinuousChannels {
    int64_t count = 0;                  // enabled headers (the DDT channel count)
    std::vector<int32_t> ddtChannel;    // per nameable header position; -1 when disabled
    std::array<uint8_t, kDdtGainEntries> gains{};
    int32_t frequency = 0;              // of the first enabled header
    int32_t preAmpGain = 0;
    bool mixed = false;                 // a later enabled header differs from the first

    int ddtChannelOf(int16_t slowChannel) const {
        if (slowChannel < 0 || static_cast<size_t>(slowChannel) >= ddtChannel.size()) return -1;
        return ddtChannel[static_cast<size_t>(slowChannel)];
    }
};

// Reads the SlowChannelCount headers, which the source is known to hold whole.
ContinuousChannels readSlowChannelHeaders(FileReader& source, int32_t headerCount) {
    ContinuousChannels channels;
    channels.ddtChannel.assign(
        static_cast<size_t>(std::clamp(headerCount, 0, kNameableSlowChannels)), -1);
    std::array<uint8_t, kSlowChannelHeaderSize> bytes;
    for (int32_t s = 0; s < headerCount; ++s) {
        if (source.read(bytes.data(), bytes.size()) < bytes.size()) break;
        const KwxSlowChannelHeader h = KwxSlowChannelHeader::decode(bytes.data());
        if (h.Enabled == 0) continue;
        if (channels.count == 0) {
            channels.frequency = h.DigitizingFrequency;
            channels.preAmpGain = h.PreAmpGain;
        } else if (h.DigitizingFrequency != channels.frequency ||
                   h.PreAmpGain != channels.preAmpGain) {
            channels.mixed = true;
        }
        if (channels.count < kDdtGainEntries) {
            channels.gains[static_cast<size_t>(channels.count)] = static_cast<uint8_t>(h.Gain);
        }
        if (static_cast<size_t>(s) < channels.ddtChannel.size()) {
            channels.ddtChannel[static_cast<size_t>(s)] = static_cast<int32_t>(channels.count);
        }
        ++channels.count;
    }
    return channels;
}

DdtHeader ddtHeaderFor(const KwxFileHeader& kwx, const ContinuousChannels& channels) {
    DdtHeader h;  // Reserved and every byte without a field stay zero
    h.Version = kDdtWrittenVersion;
    h.DataOffset = static_cast<int32_t>(kDdtHeaderSize);
    h.Frequency = static_cast<double>(channels.frequency);
    h.ChannelCount = static_cast<int32_t>(channels.count);
    h.Year = kwx.Year;
    h.Month = kwx.Month;
    h.Day = kwx.Day;
    h.Hour = kwx.Hour;
    h.Minute = kwx.Minute;
    h.Second = kwx.Second;
    h.PreAmpGain = channels.preAmpGain;
    // The comment up to and including its terminating zero; the rest of the field stays zero.
    const auto end = std::find(kwx.Comment.begin(), kwx.Comment.end(), '\0');
    const auto copied = std::min<size_t>(static_cast<size_t>(end - kwx.Comment.begin()) + 1,
                                         kwx.Comment.size());
    std::memcpy(h.Comment.data(), kwx.Comment.data(), copied);
    h.BitsPerSample = kwx.SlowSampleBits;
    h.ChannelGains = channels.gains;
    return h;
}

// Copies `bytes` bytes from the source to the output (when there is one);
// false when the source ends first.
bool copyBytes(FileReader& source, FileWriter* output, uint64_t bytes) {
    std::vector<uint8_t> chunk(64 * 1024);
    while (bytes > 0) {
        const size_t ask = static_cast<size_t>(std::min<uint64_t>(bytes, chunk.size()));
        const size_t got = source.read(chunk.data(), ask);
        if (output) output->write(chunk.data(), got);
        if (got < ask) return false;
        bytes -= got;
    }
    return true;
}

uint64_t sectionBytes(int32_t count, size_t recordSize) {
    return count > 0 ? static_cast<uint64_t>(count) * recordSize : 0;
}

// Why the block walk ended: at the end of the source (no message), on a
// message, or because the command line was interrupted.
struct WalkEnd {
    std::optional<std::string> message;
    bool cancelled = false;
};

// Walks the blocks from the first one: each continuous sample of an enabled
// channel goes into the ring, complete frames go to the DDT output, and every
// other block goes byte for byte to the stripped output (when there is one).
WalkEnd walkBlocks(FileReader& source, uint64_t firstBlock, uint64_t length,
                   const ContinuousChannels& channels, FileWriter& ddt, FileWriter* stripped,
                   RunEvents& host, uint64_t& framesWritten) {
    FrameRing ring(ExtractContToDdt::kRingFrames, static_cast<int>(channels.count));
    ProgressReporter progress(host, ExtractContToDdt::kProgressRange);
    BlockScanner reader(source, firstBlock, length);
    ScannedBlock block;
    for (uint64_t blocks = 1;; ++blocks) {
        const BlockRead read = reader.next(block);
        if (read == BlockRead::BadSize) return {reader.failureMessage()};
        if (read != BlockRead::Block) return {};  // the end, or a block cut short by it: dropped

        const KwxBlockHeader& h = block.header;
        const uint64_t position = reader.position();
        if (ExtractContToDdt::breaksTimestampRule(h)) {
            const auto at = static_cast<double>(position);
            return {formatText(kInvalidTimestamp, at, at / kMegabyte)};
        }
        if (h.Type == kContinuousBlock) {
            const int c = channels.ddtChannelOf(h.Channel);
            const auto k = static_cast<uint64_t>(block.sampleCount);
            if (c >= 0) {
                if (ring.wouldOverflow(c, k)) return {kBufferOverflow};
                ring.store(c, block.samples(), k);
                ring.takeCompleteFrames([&ddt](const uint8_t* bytes, size_t n) { ddt.write(bytes, n); });
                framesWritten = ring.framesTaken();
            }
        } else if (stripped) {
            stripped->write(block.bytes, block.byteCount);  // byte for byte
        }
        progress.update(static_cast<double>(position), static_cast<double>(length));
        if (blocks % kBlocksBetweenCancelChecks == 0 && host.cancelRequested()) {
            return {std::nullopt, true};
        }
    }
}

}  // namespace

RunResult ExtractContToDdt::run(RunEvents& host) {
    return reportRun(host, [&] { return runSteps(host); });
}

RunResult ExtractContToDdt::runSteps(RunEvents& host) {
    const ExtractContToDdtParams& p = params_;
    framesWritten_ = 0;

    FileReader source(64 * 1024);  // the blocks are read past its buffer, in large pieces
    if (!source.open(p.inputPath)) {
        host.message(formatText(kCannotOpenSource, p.inputPath.c_str()));
        return RunResult::Failed;
    }
    const uint64_t length = source.length();
    // Both outputs are checked before the first is created.
    std::vector<std::string> outputs{p.ddtOutputPath};
    if (p.writeStripped) outputs.push_back(p.strippedOutputPath);
    if (const auto clash = OutputGuard({p.inputPath}).firstClash(outputs)) {
        host.message(clash->otherIsInput ? formatText(kOutputIsInput, clash->output.c_str())
                                             : formatText(kOutputsCollide, clash->output.c_str()));
        return RunResult::Failed;
    }
    FileWriter ddt;
    if (!ddt.create(p.ddtOutputPath)) {
        host.message(formatText(kCannotOpenDdt, p.ddtOutputPath.c_str()));
        return RunResult::Failed;
    }
    std::optional<FileWriter> stripped;
    if (p.writeStripped) {
        stripped.emplace();
        if (!stripped->create(p.strippedOutputPath)) {
            host.message(formatText(kCannotOpenStripped, p.strippedOutputPath.c_str()));
            return RunResult::Failed;  // the DDT output stays, empty
        }
    }
    FileWriter* strippedOut = stripped ? &*stripped : nullptr;

    running_ = true;
    host.progressRange(0, kProgressRange);
    host.progress(0);

    RunResult result = RunResult::Completed;
    uint64_t ddtFrameBytes = 0;  // known once the DDT header is written
    bool fileError = false;
    auto stop = [&](const std::string& message) {
        host.message(message);
        result = RunResult::Failed;
    };

    try {
        KwxFileHeader header;
        const bool wholeHeader = readFileHeader(source, header);
        const uint64_t firstBlock = header.dataOffset();
        if (!wholeHeader || firstBlock > length) {
            // Refused before anything is written to either output.
            stop(formatText(kHeadersCutShort, p.inputPath.c_str()));
        } else {
            if (strippedOut) {
                KwxFileHeader strippedHeader = header;
                strippedHeader.SlowChannelCount = 0;
                writeFileHeader(*strippedOut, strippedHeader);
            }
            host.reached(RunPoint::CopyingBegins);

            copyBytes(source, strippedOut,
                      sectionBytes(header.SpikeChannelCount, kChannelHeaderSize) +
                          sectionBytes(header.EventChannelCount, kEventChannelHeaderSize));
            const ContinuousChannels channels =
                readSlowChannelHeaders(source, header.SlowChannelCount);

            if (channels.mixed) {
                stop(kMixedChannels);
            } else if (channels.count == 0) {
                stop(kNoChannels);
            } else if (channels.count > kMostChannels) {
                stop(kTooManyChannels);
            } else {
                const auto ddtHeader = ddtHeaderFor(header, channels).encoded();
                ddt.write(ddtHeader.data(), ddtHeader.size());
                ddtFrameBytes = 2 * static_cast<uint64_t>(channels.count);

                const WalkEnd end = walkBlocks(source, firstBlock, length, channels, ddt,
                                               strippedOut, host, framesWritten_);
                if (end.message) stop(*end.message);
                if (end.cancelled) result = RunResult::Cancelled;
            }
        }
        // Closing flushes what is still buffered, so its failures are file errors too.
        source.close();
        ddt.close();
        if (strippedOut) strippedOut->close();
    } catch (const FileError&) {
        if (result != RunResult::Failed) stop(formatText(kFileError, p.inputPath.c_str()));
        fileError = true;
    }

    host.progress(0);
    source.close();
    ddt.abandon();
    if (strippedOut) strippedOut->abandon();
    if (fileError) {
        // Both outputs as far as written: whole frames, whole blocks. An output
        // that did not get even its headers is left empty.
        std::error_code ignored;
        if (!cutToWholeFrames(p.ddtOutputPath, ddtFrameBytes)) {
            std::filesystem::resize_file(p.ddtOutputPath, 0, ignored);
        }
        if (strippedOut && !cutToWholeBlocks(p.strippedOutputPath)) {
            std::filesystem::resize_file(p.strippedOutputPath, 0, ignored);
        }
    }
    running_ = false;
    host.reached(RunPoint::CopyingEnds);
    return result;
}

}  // namespace kwx
