/*
 * Finds how many leading bytes of a closed output are whole, without changing the file. Frames and
 * records have one size given by the caller, so the file's length and a division are enough.
 * Blocks are found by walking the file from its data offset.
 */
#include "partial_output.h"

#include "block_scanner.h"
#include "channel_file_format.h"
#include "ddt_format.h"
#include "file_error.h"
#include "file_reader.h"
#include "kwx_format.h"
#include "platform/system_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kwx {
namespace {

std::optional<uint64_t> sizeOf(const std::string& path) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(systemPath(path), error);
    if (error) return std::nullopt;
    return size;
}

}  // namespace

std::optional<uint64_t> wholeFramesLength(const std::string& path, uint64_t frameBytes) {
    const std::optional<uint64_t> onDisk = sizeOf(path);
    // A frame size of zero is turned away here, before the division below.
    if (!onDisk || *onDisk < kDdtHeaderSize || frameBytes == 0) return std::nullopt;
    // The integer division drops a partial frame: 1,000 bytes with 100-byte frames hold 568 / 100
    // = 5 frames, so 932 bytes stay.
    return kDdtHeaderSize + (*onDisk - kDdtHeaderSize) / frameBytes * frameBytes;
}

std::optional<uint64_t> wholeBlocksLength(const std::string& path) try {
    constexpr size_t kReadSize = 64 * 1024;
    FileReader file(kReadSize);
    if (!file.open(path)) return std::nullopt;
    const uint64_t onDisk = file.length();
    KwxFileHeader header;
    // A data offset past the end means that the channel headers were cut short.
    if (!readFileHeader(file, header) || header.dataOffset() > onDisk) return std::nullopt;
    file.seek(header.dataOffset());
    BlockScanner reader(file, header.dataOffset(), onDisk, kReadSize);
    ScannedBlock block;
    // Moves only after a block was read whole, so whatever ends the scan is left out.
    uint64_t wholeUpTo = reader.position();
    while (reader.next(block) == BlockRead::Block) wholeUpTo = reader.position();
    return wholeUpTo;
} catch (const FileError&) {
    return std::nullopt;  // the disk that failed the output fails its repair too
}

std::optional<uint64_t> wholeRecordsLength(const std::string& path, uint64_t recordSize,
                                           uint64_t records) {
    const std::optional<uint64_t> onDisk = sizeOf(path);
    if (!onDisk || *onDisk < kChannelFileHeaderSize || recordSize == 0) return std::nullopt;
    const uint64_t onDiskRecords = (*onDisk - kChannelFileHeaderSize) / recordSize;
    // With room for 12 records but only 10 written, the cap keeps 10.
    return kChannelFileHeaderSize + std::min(onDiskRecords, records) * recordSize;
}

}  // namespace kwx
