#include "operations/extract_cont_to_ddt.h"

#include "formats/block_scanner.h"
#include "formats/ddt_format.h"
#include "formats/ddt_output.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/held_blocks.h"
#include "formats/kwx_copy_output.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"
#include "operations/internal/frame_ring.h"
#include "operations/internal/held_progress.h"
#include "operations/internal/outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/progress_reporter.h"
#include "operations/internal/source_kind.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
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
constexpr int kRingFrames = 80000;
constexpr int kMostChannels = 64;
// A block names its slow channel with an int16, so no block reaches a header past this.
constexpr int32_t kNameableSlowChannels = std::numeric_limits<int16_t>::max() + 1;
// How often a long walk looks whether the command line was interrupted.
constexpr uint64_t kBlocksBetweenCancelChecks = 4096;

// The enabled slow channels of a recording and what their headers say.
struct ContinuousChannels {
    int64_t count = 0;                // enabled headers (the DDT channel count)
    std::vector<int32_t> ddtChannel;  // per nameable header position; -1 when disabled
    std::array<uint8_t, kDdtGainEntries> gains{};
    int32_t frequency = 0;  // of the first enabled header
    int32_t preAmpGain = 0;
    bool mixed = false;  // a later enabled header differs from the first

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
    const auto copied =
        std::min<size_t>(static_cast<size_t>(end - kwx.Comment.begin()) + 1, kwx.Comment.size());
    std::memcpy(h.Comment.data(), kwx.Comment.data(), copied);
    h.BitsPerSample = kwx.SlowSampleBits;
    h.ChannelGains = channels.gains;
    return h;
}

// Why the enabled channels cannot go into one DDT file; nullptr when they can.
const char* refusalOf(const ContinuousChannels& channels) {
    if (channels.mixed) return kMixedChannels;
    if (channels.count == 0) return kNoChannels;
    if (channels.count > kMostChannels) return kTooManyChannels;
    return nullptr;
}

// One extraction, from opening the input to closing the outputs.
class ExtractionRun {
public:
    ExtractionRun(const ExtractContToDdtParams& params, RunEvents& host)
        : input_(params.inputPath),
          ddtPath_(params.ddtOutputPath),
          strippedPath_(params.strippedOutputPath.value_or("")),
          writeStripped_(params.strippedOutputPath.has_value()),
          sync_(params.sync),
          host_(host) {}

    RunResult run(bool& running) {
        if (openInput() != Outcome::Done || checkOutputNames() != Outcome::Done ||
            createOutputs() != Outcome::Done) {
            return RunResult::Failed;
        }
        running = true;
        host_.progressRange(0, ExtractContToDdt::kProgressRange);
        host_.progress(0);
        Outcome outcome = Outcome::Done;
        try {
            outcome = extract();
            finishOutputs();  // what a stopped extraction wrote is kept too
        } catch (const FileError& error) {
            // After the extraction's own error, closing says nothing more.
            if (outcome != Outcome::Stopped) host_.error(fileErrorMessage(error));
            outcome = Outcome::FileError;
        }
        host_.progress(0);
        source_.close();
        ddt_.reset();  // an output that was not finished cuts itself back here
        stripped_.reset();
        running = false;
        host_.reached(RunPoint::CopyingEnds);
        return resultOf(outcome);
    }

    uint64_t framesWritten() const { return framesWritten_; }

private:
    Outcome openInput() {
        if (!source_.open(input_)) {
            return stopWith(host_, formatText(kCannotOpenSource, input_.c_str()));
        }
        length_ = source_.length();
        return Outcome::Done;
    }

    // Both outputs are checked before the first is created.
    Outcome checkOutputNames() {
        std::vector<std::string> outputs{ddtPath_};
        if (writeStripped_) outputs.push_back(strippedPath_);
        const auto clash = OutputGuard({input_}).firstClash(outputs);
        if (!clash) return Outcome::Done;
        return stopWith(host_, clash->otherIsInput
                                   ? formatText(kOutputIsInput, clash->output.c_str())
                                   : formatText(kOutputsCollide, clash->output.c_str()));
    }

    // A DDT output that gets no header (a refused input) stays, empty; so
    // does a stripped output without its headers.
    Outcome createOutputs() {
        ddt_.emplace(OnFailure::KeepWholeOrEmpty, sync_);
        if (!ddt_->create(ddtPath_)) {
            return stopWith(host_, formatText(kCannotOpenDdt, ddtPath_.c_str()));
        }
        if (!writeStripped_) return Outcome::Done;
        stripped_.emplace(OnFailure::KeepWholeOrEmpty, sync_);
        if (stripped_->create(strippedPath_)) return Outcome::Done;
        stripped_.reset();
        // The DDT output stays, empty.
        return stopWith(host_, formatText(kCannotOpenStripped, strippedPath_.c_str()));
    }

    Outcome extract() {
        // Refused before anything is written to either output.
        if (const Outcome kind = checkKwxSourceOrThrow(source_, input_, host_, kHeadersCutShort);
            kind != Outcome::Done) {
            return kind;
        }
        KwxFileHeader header;
        readFileHeader(source_, header);
        // The stripped output: the source's file header with SlowChannelCount
        // 0, every other byte unchanged, and its spike and event channel headers.
        KwxFileHeader strippedHeader = header;
        strippedHeader.SlowChannelCount = 0;
        if (stripped_) stripped_->writeHeader(strippedHeader);
        host_.reached(RunPoint::CopyingBegins);
        if (stripped_) {
            stripped_->copyChannelSections(source_);
        } else {
            copyThroughMemory(source_, nullptr, channelSectionsSize(strippedHeader));
        }
        channels_ = readSlowChannelHeaders(source_, header.SlowChannelCount);
        if (const char* refusal = refusalOf(channels_)) return stopWith(host_, refusal);
        ddt_->writeHeader(ddtHeaderFor(header, channels_));
        return walkBlocks(header.dataOffset());
    }

    // Each continuous sample of an enabled channel goes into the ring, complete
    // frames go to the DDT output, and every other block goes byte for byte to
    // the stripped output (when there is one).
    Outcome walkBlocks(uint64_t firstBlock) {
        FrameRing ring(kRingFrames, static_cast<int>(channels_.count));
        ProgressReporter progress(host_, ExtractContToDdt::kProgressRange);
        BlockScanner blocks(source_, firstBlock, length_);
        ScannedBlock block;
        uint64_t walked = 0;  // blocks read, for the Cancel checks
        while (true) {
            if (const std::optional<Outcome> ended =
                    walkHeldBlocks(blocks, ring, progress, walked)) {
                return *ended;
            }
            const BlockRead read = blocks.next(block);
            if (read == BlockRead::BadSize) return stopWith(host_, blocks.failureMessage());
            // The end, or a block cut short by it: dropped.
            if (read != BlockRead::Block) return Outcome::Done;
            ++walked;
            const uint64_t position = blocks.position();
            if (const Outcome taken = take(block, position, ring); taken != Outcome::Done) {
                return taken;
            }
            progress.update(static_cast<double>(position), static_cast<double>(length_));
            if (walked % kBlocksBetweenCancelChecks == 0 && host_.cancelRequested()) {
                return Outcome::Cancelled;
            }
        }
    }

    // The blocks whole in the scanner's buffer, in place, as take() would
    // take them: the runs of blocks between two continuous ones go to the
    // stripped output together, from the buffer, once its walk ends (in one
    // gathered write when they are large), and before the error when a
    // write of the DDT output fails. A block that ends the run (a timestamp
    // the extraction stops at, a full ring) is left to take(), one by one.
    std::optional<Outcome> walkHeldBlocks(BlockScanner& blocks, FrameRing& ring,
                                          ProgressReporter& progress, uint64_t& walked) {
        const BlockScanner::Held held = blocks.held();
        const uint8_t* at = held.bytes;
        const uint8_t* const end = held.bytes + held.size;
        HeldProgress walkedTo(progress, static_cast<double>(length_), held);
        const uint8_t* copied = at;  // the stripped output has the blocks before this
        strippedRuns_.clear();
        const auto endStrippedRun = [&] {
            if (stripped_ && at != copied) {
                strippedRuns_.push_back({copied, static_cast<size_t>(at - copied)});
            }
            copied = at;
        };
        std::optional<Outcome> ended;
        try {
            while (true) {
                KwxBlockHeader h;
                const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
                if (size == 0 || ExtractContToDdt::breaksTimestampRule(h)) break;
                if (h.Type == kContinuousBlock) {
                    const int c = channels_.ddtChannelOf(h.Channel);
                    const auto k = static_cast<uint64_t>(heldSampleCount(size));
                    if (c >= 0 && ring.wouldOverflow(c, k)) break;
                    endStrippedRun();
                    copied = at + size;  // not part of the stripped output
                    if (c >= 0) {
                        ring.store(c, at + kBlockHeaderSize, k);
                        ring.takeCompleteFrames([this](const uint8_t* bytes, size_t n) {
                            ddt_->writeFrames(bytes, n);
                        });
                        framesWritten_ = ring.framesTaken();
                    }
                }
                at += size;
                ++walked;
                walkedTo.movedAt(at);
                if (walked % kBlocksBetweenCancelChecks == 0 && host_.cancelRequested()) {
                    ended = Outcome::Cancelled;
                    break;
                }
            }
        } catch (...) {
            try {
                // As the output's buffer would hold them: they reach the disk when it closes.
                writeStrippedRuns();
            } catch (...) {
            }
            throw;
        }
        endStrippedRun();
        writeStrippedRuns();
        blocks.skipHeld(static_cast<size_t>(at - held.bytes));
        return ended;
    }

    void writeStrippedRuns() {
        if (!strippedRuns_.empty()) stripped_->writeRuns(strippedRuns_);
        strippedRuns_.clear();
    }

    Outcome take(const ScannedBlock& block, uint64_t position, FrameRing& ring) {
        const KwxBlockHeader& h = block.header;
        if (ExtractContToDdt::breaksTimestampRule(h)) {
            const auto at = static_cast<double>(position);
            return stopWith(host_, formatText(kInvalidTimestamp, at, at / kMegabyte));
        }
        if (h.Type != kContinuousBlock) {
            if (stripped_) stripped_->write(block.bytes, block.byteCount);  // byte for byte
            return Outcome::Done;
        }
        const int c = channels_.ddtChannelOf(h.Channel);
        if (c < 0) return Outcome::Done;
        const auto k = static_cast<uint64_t>(block.sampleCount);
        if (ring.wouldOverflow(c, k)) return stopWith(host_, kBufferOverflow);
        ring.store(c, block.samples(), k);
        ring.takeCompleteFrames(
            [this](const uint8_t* bytes, size_t n) { ddt_->writeFrames(bytes, n); });
        framesWritten_ = ring.framesTaken();
        return Outcome::Done;
    }

    // Closing flushes what is still buffered, so its failures are file errors too.
    void finishOutputs() {
        source_.close();
        ddt_->finish();
        if (stripped_) stripped_->finish();
    }

    // A failed read names the input; a failed write names its output, with the system's reason.
    std::string fileErrorMessage(const FileError& error) const {
        if (error.path() == input_) return formatText(kFileError, input_.c_str());
        return error.what();
    }

    const std::string input_;
    const std::string ddtPath_;
    const std::string strippedPath_;
    const bool writeStripped_;
    const Sync sync_;
    RunEvents& host_;
    FileReader source_{64 * 1024};  // the blocks are read past its buffer, in large pieces
    uint64_t length_ = 0;
    std::optional<DdtOutput> ddt_;
    std::optional<KwxCopyOutput> stripped_;
    std::vector<WritePiece> strippedRuns_;  // of the read buffer at hand, not written yet
    ContinuousChannels channels_;
    uint64_t framesWritten_ = 0;
};

}  // namespace

RunResult ExtractContToDdt::run(RunEvents& host) {
    return reportRun(host, [&] {
        ExtractionRun extraction(params_, host);
        const RunResult result = extraction.run(running_);
        framesWritten_ = extraction.framesWritten();
        return result;
    });
}

}  // namespace kwx
