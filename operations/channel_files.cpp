#include "operations/channel_files.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/channel_file_format.h"
#include "formats/channel_file_output.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/held_blocks.h"
#include "formats/kwx_copy_output.h"
#include "formats/kwx_format.h"
#include "formats/platform/system_path.h"
#include "formats/text_format.h"
#include "operations/header_file_name.h"
#include "operations/internal/channel_pca.h"
#include "operations/internal/free_space.h"
#include "operations/internal/held_progress.h"
#include "operations/internal/numbered_outputs.h"
#include "operations/internal/outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/progress_reporter.h"
#include "operations/internal/source_kind.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

namespace kwx {
namespace {

constexpr const char* kCannotOpenInput = "Cannot open original data file '%s'";
constexpr const char* kCannotReadFileHeader = "File reading error: cannot read file header!";
constexpr const char* kBadPointsPerWaveform =
    "Invalid number of points per waveform %d in the file header (1 to 512 are allowed)";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original KWX file; choose another header file name";
constexpr const char* kOutputsCollide =
    "The output files '%s' and '%s' are the same file; choose another header file name";
constexpr const char* kCannotOpenHeaderFile = "Cannot open header data file '%s'";
constexpr const char* kCannotReadBlock = "File reading error: cannot read data block!";
constexpr const char* kHeaderFileTooShort = ".kwx0 file is too short!";
constexpr const char* kCannotOpenChannelFile = "Cannot open channel data file '%s'";
constexpr const char* kWrongWaveformCount = "Incorrect number of waveforms in the file!";
constexpr const char* kSavingHeaderFile = "Saving file %s...";
constexpr const char* kSavingChannels = "Saving channels %d - %d...";
constexpr const char* kDone = "Done";
constexpr const char* kError = "Error";

// The message for a block the walk could not deliver.
std::string blockFailure(BlockRead read, const BlockScanner& scanner) {
    return read == BlockRead::BadSize ? scanner.failureMessage() : kCannotReadBlock;
}

class ChannelFilesRun {
public:
    ChannelFilesRun(const ChannelFilesParams& params, RunEvents& host)
        : params_(params),
          host_(host),
          names_(headerFileNamesFor(params.inputPath, params.headerPath)) {}

    RunResult run();

private:
    Outcome openInputAndReadHeader();
    Outcome checkOutputNames();
    Outcome createHeaderFile();
    RunResult writeFiles();
    Outcome copyHeadersAndBlocks();
    Outcome firstPass();
    void countHeldSpikeBlocks(BlockScanner& scanner, ProgressReporter& progress);
    void takeBlock(const ScannedBlock& block);
    Outcome finishHeaderFile();
    Outcome createChannelFiles();
    Outcome createChannelFile(int channel, int32_t records, const std::string& headerFilePath);
    Outcome secondPass();
    bool saveHeldWaveforms(BlockScanner& scanner, ProgressReporter& progress);
    // Both passes: p = floor(1000 x position / length) after each block; when
    // it changes, one pending event is handled first (how Cancel gets through).
    ProgressReporter passProgress() {
        return ProgressReporter(host_, ChannelFiles::kProgressRange,
                                ProgressReporter::Dispatch::BeforeEachValue);
    }
    ChannelFileOutput* channelFileFor(const ScannedBlock& block);
    bool recordCountsMatch() const;
    void completeChannelFiles();

    RunResult errorEnding();
    RunResult normalEnding();
    void commonEnding();

    const ChannelFilesParams& params_;
    RunEvents& host_;
    const HeaderFileNames names_;

    FileReader input_{64 * 1024};  // the blocks are read past its buffer, in large pieces
    uint64_t inputLength_ = 0;
    KwxFileHeader header_;
    // Kept once finished, that is rewritten with the counts of what was read
    // and closed, which a failed first pass still reaches. Any other way out
    // leaves a header that does not match the blocks after it: the file goes.
    KwxCopyOutput headerFile_{OnFailure::Remove, params_.sync};
    uint64_t headerBytesWritten_ = 0;
    uint64_t dataStart_ = 0;
    LargestTimestamp largest_;
    // Spike blocks with samples per channel 0..129, saturating at the int32 range.
    std::array<int32_t, kCountRows> waveformCounts_{};

    // In increasing channel order; each cleans up after itself (channel_file_output.h).
    std::vector<std::unique_ptr<ChannelFileOutput>> channelFiles_;
    std::array<ChannelFileOutput*, kLastChannelFileChannel + 1> channelFileOf_{};
    bool cancelled_ = false;
};

RunResult ChannelFilesRun::run() {
    if (openInputAndReadHeader() != Outcome::Done) return RunResult::Failed;

    host_.progressRange(0, ChannelFiles::kProgressRange);
    host_.progress(0);
    host_.reached(RunPoint::CancelPossible);

    header_.resetCounts();
    waveformCounts_.fill(0);
    if (createHeaderFile() != Outcome::Done) {
        input_.close();
        host_.reached(RunPoint::CancelOver);
        return RunResult::Failed;
    }
    try {
        return writeFiles();
    } catch (const FileError& error) {
        host_.error(error.what());
        return errorEnding();
    }
}

Outcome ChannelFilesRun::openInputAndReadHeader() {
    if (!input_.open(params_.inputPath)) {
        return stopWith(host_, formatText(kCannotOpenInput, params_.inputPath.c_str()));
    }
    inputLength_ = input_.length();
    // A source cut short inside its headers gets this function's own
    // messages below.
    if (const Outcome kind = checkKwxSourceKind(input_, params_.inputPath, host_);
        kind != Outcome::Done) {
        return kind;
    }
    if (const Outcome named = checkOutputNames(); named != Outcome::Done) return named;
    if (lacksSpaceFor(inputLength_, freeSpaceForOutput(names_.headerPath))) {
        return stopWith(host_, notEnoughSpaceMessage(names_.headerPath));
    }
    try {
        if (!readFileHeader(input_, header_)) return stopWith(host_, kCannotReadFileHeader);
        // A source that ends inside its channel headers gets the message the
        // short header file would give, before any output is made.
        if (header_.dataOffset() > inputLength_) {
            host_.status(kError);
            return stopWith(host_, kHeaderFileTooShort);
        }
    } catch (const FileError& error) {
        host_.error(error.what());
        return Outcome::FileError;
    }
    // Records hold PointsPerWaveform samples and a block carries at most 512;
    // anything else cannot give sensible channel files.
    if (header_.PointsPerWaveform < 1 || header_.PointsPerWaveform > kMaxBlockSamples) {
        return stopWith(host_, formatText(kBadPointsPerWaveform, header_.PointsPerWaveform));
    }
    return Outcome::Done;
}

// Which channels get a file is known only after the first pass, so every name
// a run may create is checked before the first one is: the header file against
// the input, the 128 channel file names against the input and the header file.
Outcome ChannelFilesRun::checkOutputNames() {
    const std::string inputPath = params_.inputPath;
    if (const auto clash = OutputGuard({inputPath}).firstClash({names_.headerPath})) {
        return stopWith(host_, formatText(kOutputIsInput, clash->output.c_str()));
    }
    const auto clash = OutputGuard({inputPath, names_.headerPath})
                           .firstNumberedClash(channelFileNames(names_.baseName));
    if (!clash) return Outcome::Done;
    return stopWith(host_,
                    clash->other == inputPath
                        ? formatText(kOutputIsInput, clash->output.c_str())
                        : formatText(kOutputsCollide, clash->other.c_str(), clash->output.c_str()));
}

Outcome ChannelFilesRun::createHeaderFile() {
    if (headerFile_.create(names_.headerPath)) return Outcome::Done;
    return stopWith(host_, formatText(kCannotOpenHeaderFile, names_.headerPath.c_str()));
}

RunResult ChannelFilesRun::writeFiles() {
    headerFile_.writeHeader(header_);
    headerBytesWritten_ = kFileHeaderSize;
    host_.reached(RunPoint::CopyingBegins);

    const Outcome firstPassOutcome = copyHeadersAndBlocks();
    // The header file is finished even after a failed first pass.
    if (finishHeaderFile() != Outcome::Done || firstPassOutcome != Outcome::Done) {
        return errorEnding();
    }

    if (createChannelFiles() != Outcome::Done) return errorEnding();
    if (channelFiles_.empty()) return normalEnding();
    // A Cancel in the second pass ends it like its end (cancelled_ says so).
    if (secondPass() != Outcome::Done) return errorEnding();
    if (!recordCountsMatch()) {
        host_.error(kWrongWaveformCount);
        return errorEnding();
    }
    cancelled_ = cancelled_ || host_.cancelRequested();
    // Cancelled with every record written: the files stay without lists.
    if (cancelled_) return normalEnding();
    completeChannelFiles();
    return normalEnding();
}

Outcome ChannelFilesRun::copyHeadersAndBlocks() {
    try {
        // The counter expects whole sections; a source that ends inside them
        // shows up in the header file's length check.
        dataStart_ = headerFile_.copyChannelSections(input_);
        headerBytesWritten_ += channelSectionsSize(header_);
        host_.status(formatText(kSavingHeaderFile, names_.headerPath.c_str()));
        return firstPass();
    } catch (const FileError& error) {
        // A failed read of the input ends the pass like a bad block; a failed
        // write of the header file ends the run (the file is not kept).
        if (error.path() != input_.path()) throw;
        host_.error(error.what());
        return Outcome::FileError;
    }
}

Outcome ChannelFilesRun::firstPass() {
    BlockScanner scanner(input_, dataStart_, inputLength_);
    ProgressReporter progress = passProgress();
    ScannedBlock block;
    while (true) {
        countHeldSpikeBlocks(scanner, progress);
        const BlockRead read = scanner.next(block);
        if (read == BlockRead::End) break;
        if (read != BlockRead::Block) return stopWith(host_, blockFailure(read, scanner));
        // Every block read feeds LastTimestamp, whatever its type and even when
        // its channel or unit is refused next.
        largest_.see(block.header.timestamp());
        if (auto message = checkBlock(block.header, UnsortedUnit::Refuse, scanner.position())) {
            return stopWith(host_, *message);
        }
        takeBlock(block);
        progress.update(static_cast<double>(scanner.position()), static_cast<double>(inputLength_));
    }
    return Outcome::Done;
}

// The spike blocks whole in the scanner's buffer that pass their checks as
// stored, in place: counted as takeBlock() would, with the progress moved
// where it can change. The first other block is left to next() and the
// steps above (events and continuous blocks go to the header file; a block
// that fails a check ends the pass with its message).
[[gnu::noinline]] void ChannelFilesRun::countHeldSpikeBlocks(BlockScanner& scanner,
                                                             ProgressReporter& progress) {
    const BlockScanner::Held held = scanner.held();
    const uint8_t* const end = held.bytes + held.size;
    HeldProgress walked(progress, static_cast<double>(inputLength_), held);
    const uint8_t* at = held.bytes;
    int64_t largest = largest_.value();
    while (true) {
        KwxBlockHeader h;
        const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
        if (size == 0 || h.Type != kSpikeBlock || !countIfPassesAsStored(header_, h, size)) break;
        largest = std::max(largest, h.timestamp());
        if (size > kBlockHeaderSize) {
            int32_t& count = waveformCounts_[static_cast<size_t>(h.Channel)];
            if (count < std::numeric_limits<int32_t>::max()) ++count;
        }
        at += size;
        walked.movedAt(at);
    }
    largest_.see(largest);
    scanner.skipHeld(static_cast<size_t>(at - held.bytes));
}

// Counts the block; event and continuous blocks go to the header file as stored.
void ChannelFilesRun::takeBlock(const ScannedBlock& block) {
    countBlock(header_, block.header, block.sampleCount);
    switch (block.header.Type) {
        case kSpikeBlock:
            if (block.sampleCount > 0) {
                int32_t& count = waveformCounts_[static_cast<size_t>(block.header.Channel)];
                if (count < std::numeric_limits<int32_t>::max()) ++count;
            }
            break;
        case kEventBlock:
        case kContinuousBlock:
            headerFile_.write(block.bytes, block.byteCount);
            headerBytesWritten_ += block.byteCount;
            break;
        default: break;  // neither counted nor copied
    }
}

Outcome ChannelFilesRun::finishHeaderFile() {
    header_.LastTimestamp = largest_.lastTimestamp();
    headerFile_.rewriteHeader(header_);
    host_.progress(0);
    // Short of the bytes the run wrote to it when the source ended inside its sections.
    const bool whole = headerFile_.length() == headerBytesWritten_;
    headerFile_.finish();
    if (whole) return Outcome::Done;
    return stopWith(host_, kHeaderFileTooShort);
}

Outcome ChannelFilesRun::createChannelFiles() {
    std::error_code ignored;
    const std::string absolute =
        utf8FromPath(std::filesystem::absolute(pathFromUtf8(names_.headerPath), ignored));
    const std::string headerFilePath = absolute.empty() ? names_.headerPath : absolute;
    for (int c = kFirstChannelFileChannel; c <= kLastChannelFileChannel; ++c) {
        const int32_t records = waveformCounts_[static_cast<size_t>(c)];
        if (records < 1) continue;
        if (const Outcome created = createChannelFile(c, records, headerFilePath);
            created != Outcome::Done) {
            return created;
        }
    }
    return Outcome::Done;
}

Outcome ChannelFilesRun::createChannelFile(int channel, int32_t records,
                                           const std::string& headerFilePath) {
    ChannelFileHeader fileHeader;
    fileHeader.setHeaderFilePath(headerFilePath);
    fileHeader.Channel = channel;
    fileHeader.RecordCount = records;
    fileHeader.PointsPerWaveform = header_.PointsPerWaveform;
    fileHeader.TickRate = header_.TickRate;
    fileHeader.WaveformRate = header_.WaveformRate;

    // Held before it is created, so that it cleans up however the run ends.
    auto& output = *channelFiles_.emplace_back(
        std::make_unique<ChannelFileOutput>(OnFailure::KeepWhole, params_.sync));
    const std::string path = channelFileNames(names_.baseName).name(channel);
    if (!output.create(path, fileHeader)) {
        return stopWith(host_, formatText(kCannotOpenChannelFile, path.c_str()));
    }
    channelFileOf_[static_cast<size_t>(channel)] = &output;
    return Outcome::Done;
}

Outcome ChannelFilesRun::secondPass() {
    input_.seek(dataStart_);
    host_.status(formatText(kSavingChannels, kFirstChannelFileChannel, kLastChannelFileChannel));

    BlockScanner scanner(input_, dataStart_, inputLength_);
    ProgressReporter progress = passProgress();
    ScannedBlock block;
    while (!(cancelled_ = host_.cancelRequested())) {
        if (!saveHeldWaveforms(scanner, progress)) break;
        const BlockRead read = scanner.next(block);
        if (read == BlockRead::End) break;
        // The input changed since the first pass, or cannot be read again.
        if (read != BlockRead::Block) return stopWith(host_, blockFailure(read, scanner));
        if (ChannelFileOutput* output = channelFileFor(block)) {
            output->addWaveform(block.header, block.samples(), block.sampleCount);
        }
        progress.update(static_cast<double>(scanner.position()), static_cast<double>(inputLength_));
    }
    return Outcome::Done;
}

// The blocks whole in the scanner's buffer, in place: each waveform of a
// channel with a file goes to it, as the walk above would send it. Cancel is
// asked where the progress moves, which is where the host can have been told
// to stop. False when it was (cancelled_ says so).
[[gnu::noinline]] bool ChannelFilesRun::saveHeldWaveforms(BlockScanner& scanner,
                                                          ProgressReporter& progress) {
    const BlockScanner::Held held = scanner.held();
    const uint8_t* const end = held.bytes + held.size;
    HeldProgress walked(progress, static_cast<double>(inputLength_), held);
    const uint8_t* at = held.bytes;
    bool goOn = true;
    while (true) {
        KwxBlockHeader h;
        const size_t size = wholeBlockAt(at, static_cast<size_t>(end - at), h);
        if (size == 0) break;
        const int channel = h.Channel;
        if (h.Type == kSpikeBlock && size > kBlockHeaderSize &&
            channel >= kFirstChannelFileChannel && channel <= kLastChannelFileChannel) {
            if (ChannelFileOutput* output = channelFileOf_[static_cast<size_t>(channel)]) {
                output->addWaveform(h, at + kBlockHeaderSize, heldSampleCount(size));
            }
        }
        at += size;
        if (walked.movedAt(at) && (cancelled_ = host_.cancelRequested())) {
            goOn = false;
            break;
        }
    }
    scanner.skipHeld(static_cast<size_t>(at - held.bytes));
    return goOn;
}

ChannelFileOutput* ChannelFilesRun::channelFileFor(const ScannedBlock& block) {
    const int channel = block.header.Channel;
    if (block.header.Type != kSpikeBlock || block.sampleCount <= 0) return nullptr;
    if (channel < kFirstChannelFileChannel || channel > kLastChannelFileChannel) return nullptr;
    return channelFileOf_[static_cast<size_t>(channel)];
}

bool ChannelFilesRun::recordCountsMatch() const {
    return std::all_of(channelFiles_.begin(), channelFiles_.end(),
                       [](const auto& output) { return output->hasAllRecords(); });
}

// The lists, then the PCA vectors, then every file closed in channel order.
void ChannelFilesRun::completeChannelFiles() {
    for (auto& output : channelFiles_) output->writeList();
    // Only once every list is there are the files kept whole; until then a
    // failure leaves all of them as the second pass did.
    for (auto& output : channelFiles_) output->keep();
    if (params_.pcaEnabled) {
        int32_t mostRecords = 0;
        for (const auto& output : channelFiles_) {
            mostRecords = std::max(mostRecords, output->recordCount());
        }
        ChannelPca pca(header_.PointsPerWaveform, mostRecords, params_.pcaWaveformLimit, host_);
        for (auto& output : channelFiles_) {
            pca.run(output->channel(), output->recordCount(), output->file());
        }
    }
    for (auto& output : channelFiles_) output->finish();
}

RunResult ChannelFilesRun::errorEnding() {
    host_.progress(0);
    input_.close();
    host_.status(kError);
    commonEnding();
    return cancelled_ ? RunResult::Cancelled : RunResult::Failed;
}

RunResult ChannelFilesRun::normalEnding() {
    host_.progress(0);
    input_.close();
    host_.status(kDone);
    commonEnding();
    return cancelled_ ? RunResult::Cancelled : RunResult::Completed;
}

void ChannelFilesRun::commonEnding() {
    host_.reached(RunPoint::CopyingEnds);
    host_.reached(RunPoint::CancelOver);
}

}  // namespace

RunResult ChannelFiles::run(RunEvents& host) {
    return reportRun(host, [&] { return ChannelFilesRun(params_, host).run(); });
}

std::vector<std::string> channelFilesOutputNames(const ChannelFilesParams& params) {
    const HeaderFileNames names = headerFileNamesFor(params.inputPath, params.headerPath);
    const NumberedOutputs channels = channelFileNames(names.baseName);
    std::vector<std::string> outputs{names.headerPath};
    for (int64_t c = channels.first; c <= channels.last; ++c) outputs.push_back(channels.name(c));
    return outputs;
}

}  // namespace kwx
