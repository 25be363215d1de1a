#include "kwx_output.h"

#include "file_error.h"
#include "file_reader.h"
#include "written_blocks_recount.h"
#include "platform/system_path.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kwx {

bool KwxOutput::create(const std::string& path) {
    const OpenMode mode = onFailure_ == OnFailure::KeepWholeBlocks ? OpenMode::CreateReadWrite
                                                                   : OpenMode::CreateWrite;
    blocksBegun_ = false;
    failed_ = false;
    largest_ = {};
    return file_.create(path, mode);
}

template <class Write>
void KwxOutput::guarded(Write&& write) {
    try {
        write();
    } catch (const FileError& error) {
        // The sections are copied from an input, whose failures are not ours.
        if (error.path() == file_.path()) failed_ = true;
        throw;
    }
}

void KwxOutput::writeHeader(const KwxFileHeader& header) {
    header_ = header;
    header_.resetCounts();
    guarded([&] { writeFileHeader(file_, header_); });
}

uint64_t KwxOutput::copyChannelSections(FileReader& source) {
    uint64_t firstBlock = 0;
    guarded([&] { firstBlock = copyChannelHeaderSections(source, file_, header_); });
    return firstBlock;
}

bool KwxOutput::copySectionBytes(FileReader& source, uint64_t n) {
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(n, 64 * 1024)));
    bool whole = true;
    guarded([&] {
        while (n > 0) {
            const size_t ask = static_cast<size_t>(std::min<uint64_t>(n, chunk.size()));
            const size_t got = source.read(chunk.data(), ask);
            file_.write(chunk.data(), got);
            if (got < ask) {
                whole = false;
                return;
            }
            n -= got;
        }
    });
    return whole;
}

void KwxOutput::writeSectionBytes(const void* data, size_t n) {
    guarded([&] { file_.write(data, n); });
}

void KwxOutput::beginBlocks() {
    firstBlock_ = file_.position();
    // Only an output that may be kept needs its headers on disk before its blocks.
    if (onFailure_ == OnFailure::KeepWholeBlocks) guarded([&] { file_.flush(); });
    blocksBegun_ = true;
}

void KwxOutput::put(const KwxBlockHeader& block, std::span<const uint8_t> sampleBytes) {
    countBlock(header_, block, static_cast<int32_t>(sampleBytes.size() / 2));
    uint8_t headerBytes[kBlockHeaderSize];
    block.encode(headerBytes);
    guarded([&] {
        file_.write(headerBytes, sizeof headerBytes);
        file_.write(sampleBytes.data(), sampleBytes.size());
    });
}

void KwxOutput::writeBlock(KwxBlockHeader block, int64_t ticks,
                           std::span<const uint8_t> sampleBytes) {
    block.setTimestamp40(ticks);
    largest_.see(ticks);
    put(block, sampleBytes);
}

void KwxOutput::writeMarkerBlock(KwxBlockHeader block, int64_t ticks,
                                 std::span<const uint8_t> sampleBytes) {
    block.setTimestamp40(ticks);
    put(block, sampleBytes);
}

void KwxOutput::finish() {
    if (!file_.isOpen()) return;
    if (failed_) {
        abandon();
        return;
    }
    try {
        guarded([&] { file_.flush(); });
    } catch (const FileError&) {
        abandon();
        throw;
    }
    try {
        finaliseOutput(file_, header_, largest_);
    } catch (const FileError&) {
        remove();
        throw;
    }
}

void KwxOutput::abandon() noexcept {
    if (!file_.isOpen()) return;
    if (onFailure_ == OnFailure::KeepWholeBlocks && blocksBegun_ && keepWholeBlocks()) return;
    remove();
}

bool KwxOutput::keepWholeBlocks() noexcept {
    try {
        if (failed_) {
            // Part of what was counted may never have reached the disk.
            if (file_.length() < firstBlock_) return false;
            largest_ = recountWrittenBlocks(file_, header_, firstBlock_);
        }
        finaliseOutput(file_, header_, largest_);
        return true;
    } catch (...) {
        return false;  // the disk that failed the output fails its repair too
    }
}

void KwxOutput::remove() noexcept {
    const std::string path = file_.path();
    file_.abandon();
    std::error_code ignored;
    std::filesystem::remove(systemPath(path), ignored);
}

void KwxOutput::release() noexcept { file_.abandon(); }

}  // namespace kwx
