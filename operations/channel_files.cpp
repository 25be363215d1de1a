#include "operations/channel_files.h"

#include "formats/block_checks.h"
#include "formats/block_reader.h"
#include "formats/channel_file_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/file_writer.h"
#include "formats/kwx_block.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"
#include "operations/free_space.h"
#include "operations/header_file_name.h"
#include "operations/output_guard.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Waveform list entries a channel keeps in memory before they go to their
// place after the records; the lists never have to be held whole.
constexpr size_t kListEntriesPerWrite = 512;

// Both passes: after each block p = floor(1000 x position / length); when p
// changes, one pending event is dispatched first (how Cancel gets through),
// then the new position is shown.
class PassProgress {
public:
    PassProgress(RunEvents& host, uint64_t length) : host_(host), length_(length) {}

    void after(uint64_t position) {
        if (length_ == 0) return;
        const int p = static_cast<int>(std::floor(ChannelFiles::kProgressRange *
                                                  static_cast<double>(position) /
                                                  static_cast<double>(length_)));
        if (p == last_) return;
        host_.dispatchPending();
        host_.progress(p);
        last_ = p;
    }

private:
    RunEvents& host_;
    uint64_t length_;
    int last_ = 0;
};

// One open channel file of the second pass.
struct ChannelSlot {
    int channel = 0;
    int32_t expected = 0;  // waveforms the first pass counted
    int32_t written = 0;   // records written so far
    bool surplus = false;  // the second pass met more waveforms than counted
    std::string path;
    FileWriter file{ChannelFiles::kChannelFileBufferSize};
    uint64_t listOffset = 0;  // where the waveform list starts: after all records
    int32_t listEntriesStored = 0;
    std::vector<uint8_t> pendingList;
};

class ChannelFilesRun {
public:
    ChannelFilesRun(const ChannelFilesParams& params, RunEvents& host)
        : params_(params), host_(host) {}

    RunResult run();

private:
    enum class Pass { Ok, Failed };

    bool openInputAndReadHeader();
    bool outputsClash();
    bool createHeaderFile();
    Pass copyChannelHeadersAndFirstPass();
    bool finishHeaderFile();
    bool createChannelFiles();
    bool secondPass();
    void writeWaveform(ChannelSlot& slot, const KwxBlock& block);
    void storePendingList(ChannelSlot& slot);
    bool recordCountsMatch();
    void runPca();
    void closeChannelFiles();
    void closeChannelFilesWithoutLists();

    RunResult errorEnding();
    RunResult normalEnding();
    void commonEnding();
    void showFileError(const FileError& error) { host_.message(error.what()); }

    const ChannelFilesParams& params_;
    RunEvents& host_;
    HeaderFileNames names_;

    FileReader input_;
    uint64_t inputLength_ = 0;
    KwxFileHeader header_;
    FileWriter headerFile_;
    uint64_t headerBytesWritten_ = 0;
    uint64_t dataStart_ = 0;
    LargestTimestamp largest_;
    // Spike blocks with samples per channel 0..129, saturating at the int32 range.
    std::array<int32_t, kCountRows> waveformCounts_{};

    // Rewritten with the counts and closed: from then on it is kept whatever happens.
    bool headerFileFinished_ = false;

    std::array<std::unique_ptr<ChannelSlot>, kLastChannelFileChannel + 1> slots_;
    bool listsComplete_ = false;
    bool cancelled_ = false;
};

RunResult ChannelFilesRun::run() {
    names_ = headerFileNamesFor(params_.inputPath, params_.headerPath);

    if (!openInputAndReadHeader()) {
        input_.close();
        return RunResult::Failed;
    }

    host_.progressRange(0, ChannelFiles::kProgressRange);
    host_.progress(0);
    host_.reached(RunPoint::CancelPossible);

    header_.resetCounts();
    waveformCounts_.fill(0);
    if (!createHeaderFile()) {
        input_.close();
        host_.reached(RunPoint::CancelOver);
        return RunResult::Failed;
    }

    try {
        writeFileHeader(headerFile_, header_);
        headerBytesWritten_ = kFileHeaderSize;
        host_.reached(RunPoint::CopyingBegins);

        Pass first = Pass::Failed;
        try {
            first = copyChannelHeadersAndFirstPass();
        } catch (const FileError& error) {
            // A failed read of the input ends the pass like a bad block; a failed
            // write of the header file ends the run (the file is not kept).
            if (error.path() != input_.path()) throw;
            showFileError(error);
        }
        // The header file is completed even after a failed first pass.
        if (!finishHeaderFile() || first == Pass::Failed) {
            return errorEnding();
        }
        if (!createChannelFiles()) return errorEnding();
        bool anyChannel = false;
        for (const auto& slot : slots_) anyChannel = anyChannel || slot != nullptr;
        if (!anyChannel) return normalEnding();

        if (!secondPass()) return errorEnding();
        if (!recordCountsMatch()) {
            host_.message(kWrongWaveformCount);
            return errorEnding();
        }
        cancelled_ = cancelled_ || host_.cancelRequested();
        if (cancelled_) {
            closeChannelFilesWithoutLists();
            return normalEnding();
        }
        for (auto& slot : slots_) {
            if (slot) storePendingList(*slot);
        }
        listsComplete_ = true;
        if (params_.pcaEnabled) runPca();
        closeChannelFiles();
        return normalEnding();
    } catch (const FileError& error) {
        showFileError(error);
        return errorEnding();
    }
}

bool ChannelFilesRun::openInputAndReadHeader() {
    if (!input_.open(params_.inputPath)) {
        host_.message(formatText(kCannotOpenInput, params_.inputPath.c_str()));
        return false;
    }
    inputLength_ = input_.length();
    if (outputsClash()) return false;
    if (lacksSpaceFor(inputLength_, freeSpaceForOutput(names_.headerPath))) {
        host_.message(notEnoughSpaceMessage(names_.headerPath));
        return false;
    }
    try {
        if (!readFileHeader(input_, header_)) {
            host_.message(kCannotReadFileHeader);
            return false;
        }
    } catch (const FileError& error) {
        showFileError(error);
        return false;
    }
    // Records hold PointsPerWaveform samples and a block carries at most 512;
    // anything else cannot give sensible channel files.
    if (header_.PointsPerWaveform < 1 || header_.PointsPerWaveform > kMaxBlockSamples) {
        host_.message(formatText(kBadPointsPerWaveform, header_.PointsPerWaveform));
        return false;
    }
    return true;
}

// Which channels get a file is known only after the first pass, so every name
// a run may create is checked before the first one is: the header file against
// the input, the 128 channel file names against the input and the header file.
bool ChannelFilesRun::outputsClash() {
    if (const auto clash = OutputGuard({params_.inputPath}).firstClash({names_.headerPath})) {
        host_.message(formatText(kOutputIsInput, clash->output.c_str()));
        return true;
    }
    const NumberedOutputs channelFiles{names_.baseName, "", kFirstChannelFileChannel,
                                       kLastChannelFileChannel};
    const auto clash =
        OutputGuard({params_.inputPath, names_.headerPath}).firstNumberedClash(channelFiles);
    if (!clash) return false;
    host_.message(clash->other == params_.inputPath
                          ? formatText(kOutputIsInput, clash->output.c_str())
                          : formatText(kOutputsCollide, clash->other.c_str(), clash->output.c_str()));
    return true;
}

bool ChannelFilesRun::createHeaderFile() {
    if (headerFile_.create(names_.headerPath, OpenMode::CreateWrite)) return true;
    host_.message(formatText(kCannotOpenHeaderFile, names_.headerPath.c_str()));
    return false;
}

ChannelFilesRun::Pass ChannelFilesRun::copyChannelHeadersAndFirstPass() {
    // The counter expects whole sections; a source that ends inside them shows
    // up in the header file's length check.
    dataStart_ = copyChannelHeaderSections(input_, headerFile_, header_);
    headerBytesWritten_ += channelSectionsSize(header_);
    host_.status(formatText(kSavingHeaderFile, names_.headerPath.c_str()));

    BlockReader reader(input_, dataStart_, inputLength_);
    PassProgress progress(host_, inputLength_);
    KwxBlock block;
    while (true) {
        const BlockRead read = reader.next(block);
        if (read == BlockRead::End) return Pass::Ok;
        if (read == BlockRead::BadSize) {
            host_.message(reader.failureMessage());
            return Pass::Failed;
        }
        if (read != BlockRead::Block) {
            host_.message(kCannotReadBlock);
            return Pass::Failed;
        }
        // Every block read feeds LastTimestamp, whatever its type and even when
        // its channel or unit is refused next.
        largest_.see(block.header.timestamp());
        if (auto message = checkBlock(block.header, UnsortedUnit::Refuse, reader.position())) {
            host_.message(*message);
            return Pass::Failed;
        }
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
                writeBlock(headerFile_, block);
                headerBytesWritten_ += kBlockHeaderSize + block.sampleByteCount();
                break;
            default:
                break;  // neither counted nor copied
        }
        progress.after(reader.position());
    }
}

bool ChannelFilesRun::finishHeaderFile() {
    header_.LastTimestamp = largest_.lastTimestamp();
    headerFile_.seek(0);
    writeFileHeader(headerFile_, header_);
    host_.progress(0);
    const uint64_t length = headerFile_.length();
    headerFile_.close();
    headerFileFinished_ = true;
    if (length != headerBytesWritten_) {
        host_.message(kHeaderFileTooShort);
        return false;
    }
    return true;
}

bool ChannelFilesRun::createChannelFiles() {
    std::error_code ignored;
    const std::string headerFilePath = std::filesystem::absolute(names_.headerPath, ignored).string();
    const size_t recordSize = waveformRecordSize(header_.PointsPerWaveform);

    for (int c = kFirstChannelFileChannel; c <= kLastChannelFileChannel; ++c) {
        const int32_t count = waveformCounts_[static_cast<size_t>(c)];
        if (count < 1) continue;
        auto slot = std::make_unique<ChannelSlot>();
        slot->channel = c;
        slot->expected = count;
        slot->path = channelFileName(names_.baseName, c);
        if (!slot->file.create(slot->path, OpenMode::CreateReadWrite)) {
            host_.message(formatText(kCannotOpenChannelFile, slot->path.c_str()));
            return false;
        }
        slot->listOffset = kChannelFileHeaderSize + static_cast<uint64_t>(count) * recordSize;
        slot->pendingList.reserve(kListEntriesPerWrite * kWaveformListEntrySize);

        ChannelFileHeader fileHeader;
        fileHeader.setHeaderFilePath(headerFilePath.empty() ? names_.headerPath : headerFilePath);
        fileHeader.Channel = c;
        fileHeader.RecordCount = count;
        fileHeader.PointsPerWaveform = header_.PointsPerWaveform;
        fileHeader.TickRate = header_.TickRate;
        fileHeader.WaveformRate = header_.WaveformRate;
        const auto bytes = fileHeader.encoded();
        // Kept before the write so that a failing write still closes it.
        ChannelSlot& kept = *(slots_[static_cast<size_t>(c)] = std::move(slot));
        kept.file.write(bytes.data(), bytes.size());
    }
    return true;
}

bool ChannelFilesRun::secondPass() {
    input_.seek(dataStart_);
    host_.status(
        formatText(kSavingChannels, kFirstChannelFileChannel, kLastChannelFileChannel));

    BlockReader reader(input_, dataStart_, inputLength_);
    PassProgress progress(host_, inputLength_);
    KwxBlock block;
    while (!(cancelled_ = host_.cancelRequested())) {
        const BlockRead read = reader.next(block);
        if (read == BlockRead::End) break;
        if (read == BlockRead::BadSize) {  // the input changed since the first pass
            host_.message(reader.failureMessage());
            return false;
        }
        if (read != BlockRead::Block) {
            host_.message(kCannotReadBlock);
            return false;
        }
        const int channel = block.header.Channel;
        if (block.header.Type == kSpikeBlock && block.sampleCount > 0 &&
            channel >= kFirstChannelFileChannel && channel <= kLastChannelFileChannel &&
            slots_[static_cast<size_t>(channel)]) {
            writeWaveform(*slots_[static_cast<size_t>(channel)], block);
        }
        progress.after(reader.position());
    }
    return true;
}

void ChannelFilesRun::writeWaveform(ChannelSlot& slot, const KwxBlock& block) {
    // More waveforms than counted would run into the list: the input changed
    // between the passes, which the record-count check reports.
    if (slot.written >= slot.expected) {
        slot.surplus = true;
        return;
    }
    std::array<uint8_t, kWaveformRecordHeadSize + 2 * kMaxBlockSamples> record;
    const size_t recordSize = waveformRecordSize(header_.PointsPerWaveform);
    encodeWaveformRecord(block.header, block.sampleBytes.data(), block.sampleCount,
                         header_.PointsPerWaveform, record.data());
    slot.file.write(record.data(), recordSize);

    uint8_t entry[kWaveformListEntrySize];
    encodeWaveformListEntry(block.header, entry);
    slot.pendingList.insert(slot.pendingList.end(), entry, entry + sizeof entry);
    ++slot.written;
    if (slot.pendingList.size() >= kListEntriesPerWrite * kWaveformListEntrySize) {
        storePendingList(slot);
    }
}

void ChannelFilesRun::storePendingList(ChannelSlot& slot) {
    if (slot.pendingList.empty()) return;
    const uint64_t resumeAt = slot.file.position();
    slot.file.seek(slot.listOffset +
                   static_cast<uint64_t>(slot.listEntriesStored) * kWaveformListEntrySize);
    slot.file.write(slot.pendingList.data(), slot.pendingList.size());
    slot.file.seek(resumeAt);
    slot.listEntriesStored += static_cast<int32_t>(slot.pendingList.size() / kWaveformListEntrySize);
    slot.pendingList.clear();
}

bool ChannelFilesRun::recordCountsMatch() {
    for (const auto& slot : slots_) {
        if (slot && (slot->written != slot->expected || slot->surplus)) return false;
    }
    return true;
}

void ChannelFilesRun::runPca() {
    const int32_t points = header_.PointsPerWaveform;
    // Room for the records of one chunk, but never more than the largest channel
    // file holds: small runs need no 4 MiB buffer, and every file is still read
    // in the same chunks.
    int32_t mostRecords = 0;
    for (const auto& slot : slots_) {
        if (slot) mostRecords = std::max(mostRecords, slot->expected);
    }
    const size_t bufferRecords =
        std::min(pcaRecordsPerChunk(points), static_cast<size_t>(mostRecords));
    std::vector<uint8_t> readBuffer(bufferRecords * (2 * static_cast<size_t>(points) + 16));
    for (auto& slot : slots_) {
        if (!slot) continue;
        const ChannelPcaJob job{slot->channel, points, slot->expected, params_.pcaWaveformLimit};
        computeChannelPca(job, slot->file, readBuffer, host_);
    }
}

void ChannelFilesRun::closeChannelFiles() {
    for (auto& slot : slots_) {
        if (!slot) continue;
        slot->file.close();
        slot.reset();
    }
}

// A channel file left by a failed or cancelled second pass keeps its header and
// the whole records that reached the disk: list entries already stored after
// the place of the last record, and the part of a record a failed write left,
// are cut off again; a file whose header did not reach the disk is removed.
// Once every list is complete, a later failure (in the PCA) leaves the files whole.
void ChannelFilesRun::closeChannelFilesWithoutLists() {
    const size_t recordSize = waveformRecordSize(header_.PointsPerWaveform);
    for (auto& slot : slots_) {
        if (!slot) continue;
        slot->file.abandon();
        if (!listsComplete_) {
            std::error_code error;
            const uint64_t onDisk = std::filesystem::file_size(slot->path, error);
            if (!error && onDisk < kChannelFileHeaderSize) {
                std::filesystem::remove(slot->path, error);
            } else if (!error) {
                const uint64_t records =
                    std::min<uint64_t>((onDisk - kChannelFileHeaderSize) / recordSize,
                                       static_cast<uint64_t>(slot->written));
                const uint64_t whole = kChannelFileHeaderSize + records * recordSize;
                if (whole < onDisk) std::filesystem::resize_file(slot->path, whole, error);
            }
        }
        slot.reset();
    }
}

RunResult ChannelFilesRun::errorEnding() {
    host_.progress(0);
    input_.close();
    if (!headerFileFinished_) {
        // A failed write left a header that does not match the blocks after it.
        headerFile_.abandon();
        std::error_code ignored;
        std::filesystem::remove(names_.headerPath, ignored);
    }
    closeChannelFilesWithoutLists();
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
    if (params_.inputPath.empty()) return RunResult::Failed;
    return reportRun(host, [&] { return ChannelFilesRun(params_, host).run(); });
}

}  // namespace kwx
