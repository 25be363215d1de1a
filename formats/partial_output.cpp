#include "partial_output.h"

#include "block_scanner.h"
#include "ddt_format.h"
#include "file_error.h"
#include "file_reader.h"
#include "kwx_format.h"
#include "platform/system_path.h"

#include <filesystem>

namespace kwx {
namespace {

void cutTo(const std::string& path, uint64_t length, uint64_t onDisk) {
    if (length >= onDisk) return;
    std::error_code ignored;
    std::filesystem::resize_file(systemPath(path), length, ignored);
}

}  // namespace

bool cutToWholeFrames(const std::string& path, uint64_t frameBytes) {
    std::error_code error;
    const uint64_t onDisk = std::filesystem::file_size(systemPath(path), error);
    if (error || onDisk < kDdtHeaderSize || frameBytes == 0) return false;
    cutTo(path, kDdtHeaderSize + (onDisk - kDdtHeaderSize) / frameBytes * frameBytes, onDisk);
    return true;
}

bool cutToWholeBlocks(const std::string& path) try {
    constexpr size_t kReadSize = 64 * 1024;
    FileReader file(kReadSize);
    if (!file.open(path)) return false;
    const uint64_t onDisk = file.length();
    KwxFileHeader header;
    if (!readFileHeader(file, header) || header.dataOffset() > onDisk) return false;
    file.seek(header.dataOffset());
    BlockScanner reader(file, header.dataOffset(), onDisk, kReadSize);
    ScannedBlock block;
    uint64_t wholeUpTo = reader.position();
    while (reader.next(block) == BlockRead::Block) wholeUpTo = reader.position();
    file.close();
    cutTo(path, wholeUpTo, onDisk);
    return true;
} catch (const FileError&) {
    return false;  // the disk that failed the output fails its repair too: leave it
}

}  // namespace kwx
