#include "kwx_output.h"

#include "file_error.h"
#include "file_reader.h"
#include "written_blocks_recount.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kwx {

bool KwxOutput::create(const std::string& path) {
    const OpenMode mode =
        file_.onFailure() == OnFailure::Remove ? OpenMode::CreateWrite : OpenMode::CreateReadWrite;
    blocksBegun_ = false;
    failed_ = false;
    runLost_ = false;
    run_ = {};
    hookedScanner_ = nullptr;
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
    guarded([&] { writeFileHeader(file_.writer(), header_); });
}

uint64_t KwxOutput::copyChannelSections(FileReader& source) {
    uint64_t firstBlock = 0;
    guarded([&] { firstBlock = copyChannelHeaderSections(source, file_.writer(), header_); });
    return firstBlock;
}

bool KwxOutput::copySectionBytes(FileReader& source, uint64_t n) {
    bool whole = true;
    guarded([&] { whole = copyThroughMemory(source, &file_.writer(), n); });
    return whole;
}

void KwxOutput::writeSectionBytes(const void* data, size_t n) {
    guarded([&] { file_.writer().write(data, n); });
}

void KwxOutput::beginBlocks() {
    firstBlock_ = file_.writer().position();
    // Only an output that may be kept needs its headers on disk before its blocks.
    if (file_.onFailure() != OnFailure::Remove) guarded([&] { file_.writer().flush(); });
    blocksBegun_ = true;
}

void KwxOutput::put(const KwxBlockHeader& block, std::span<const uint8_t> sampleBytes) {
    if (run_.length != 0) flushBlocks();
    countBlock(header_, block, static_cast<int32_t>(sampleBytes.size() / 2));
    uint8_t headerBytes[kBlockHeaderSize];
    block.encode(headerBytes);
    guarded([&] {
        file_.writer().write(headerBytes, sizeof headerBytes);
        file_.writer().write(sampleBytes.data(), sampleBytes.size());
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

void KwxOutput::passBlock(const ScannedBlock& block, int64_t ticks, BlockScanner& scanner) {
    FileReader* source = scanner.source();  // none: there is no file to copy a run from
    // A restamped block (a shifted range, a later file of a merge) is told
    // apart without encoding it; the bytes decide for every other.
    if (source == nullptr || ticks != block.header.timestamp()) {
        endRun(block.bufferGeneration);
        writeBlock(block, ticks);
        return;
    }
    KwxBlockHeader stamped = block.header;
    stamped.setTimestamp40(ticks);
    uint8_t headerBytes[kBlockHeaderSize];
    stamped.encode(headerBytes);
    if (std::memcmp(headerBytes, block.bytes, kBlockHeaderSize) != 0) {
        endRun(block.bufferGeneration);
        writeBlock(block, ticks);
        return;
    }
    largest_.see(ticks);
    countBlock(header_, stamped, block.sampleCount);
    joinRun(source, block.offset, block.bytes, block.byteCount, block.bufferGeneration, scanner);
}

void KwxOutput::passHeldBlocks(const BlockScanner::Held& held, const uint8_t* bytes, size_t n,
                               BlockScanner& scanner) {
    if (n == 0) return;
    const uint64_t offset = held.offset + static_cast<uint64_t>(bytes - held.bytes);
    FileReader* source = scanner.source();
    if (source == nullptr) {  // no file to copy a run from: written now
        endRun(held.bufferGeneration);
        if (run_.length != 0) flushBlocks();
        guarded([&] { file_.writer().writeRun(bytes, n); });
        return;
    }
    joinRun(source, offset, bytes, n, held.bufferGeneration, scanner);
}

void KwxOutput::writeCountedBlocks(const uint8_t* bytes, size_t n) {
    if (n == 0) return;
    if (run_.length != 0) flushBlocks();
    guarded([&] { file_.writer().writeRun(bytes, n); });
}

void KwxOutput::joinRun(FileReader* source, uint64_t offset, const uint8_t* bytes, size_t n,
                        uint32_t bufferGeneration, BlockScanner& scanner) {
    if (run_.source == source && run_.offset + run_.length == offset &&
        run_.length + n <= copyRunLimit_) {
        if (bufferGeneration != run_.bufferGeneration || bytes != run_.bytes + run_.length) {
            run_.bytes = nullptr;  // the scanner moved on: only the source holds the run now
        }
        run_.length += n;
        return;
    }
    endRun(bufferGeneration);
    run_ = {source, offset, n, bytes, bufferGeneration};
    // The scanner hands the run back while its bytes are still in its buffer.
    // (Another scanner at the address of one gone since the last flushBlocks()
    // would only see its runs copied by the kernel instead.)
    if (hookedScanner_ != &scanner) {
        scanner.beforeRefill([this] { writeHeldRun(); });
        hookedScanner_ = &scanner;
    }
}

void KwxOutput::endRun(uint32_t bufferGeneration) {
    if (run_.length == 0) return;
    if (run_.bytes != nullptr && run_.bufferGeneration == bufferGeneration) {
        const CopyRun run = std::exchange(run_, {});
        guarded([&] { file_.writer().writeRun(run.bytes, static_cast<size_t>(run.length)); });
        return;
    }
    flushBlocks();
}

void KwxOutput::writeHeldRun() { endRun(run_.bufferGeneration); }

void KwxOutput::flushBlocks() {
    hookedScanner_ = nullptr;  // a walk may end here: its scanner may go
    if (run_.length == 0) return;
    const CopyRun run = std::exchange(run_, {});
    try {
        guarded([&] {
            const size_t copied =
                file_.writer().copyFrom(*run.source, run.offset, static_cast<size_t>(run.length));
            // The scanner read these bytes a moment ago: the source cannot end before them.
            if (copied < run.length) {
                throw FileError(
                    run.source->path(),
                    "Cannot read file '" + run.source->path() + "': " + std::strerror(EIO), EIO);
            }
        });
    } catch (const FileError&) {
        runLost_ = true;  // counted blocks are missing from the disk
        throw;
    }
}

void KwxOutput::finish() {
    if (file_.settled()) return;
    if (failed_) {
        abandon();
        return;
    }
    try {
        flushBlocks();
        guarded([&] { file_.writer().flush(); });
    } catch (const FileError&) {
        abandon();
        throw;
    }
    try {
        rewriteFileHeader(file_.writer(), header_, largest_);
        file_.finish();
    } catch (const FileError&) {
        discard();
        throw;
    }
}

void KwxOutput::abandon() noexcept {
    if (file_.settled()) return;
    if (file_.onFailure() != OnFailure::Remove && blocksBegun_ && keepWholeBlocks()) return;
    discard();
}

bool KwxOutput::keepWholeBlocks() noexcept {
    try {
        if (failed_) {
            run_ = {};  // nothing more goes to a disk that failed
        } else {
            try {
                flushBlocks();
            } catch (const FileError&) {
                // Recounted below: the run is not on disk whole.
            }
        }
        if (failed_ || runLost_) {
            // Part of what was counted may never have reached the disk.
            if (file_.writer().length() < firstBlock_) return false;
            largest_ = recountWrittenBlocks(file_.writer(), header_, firstBlock_);
        }
        rewriteFileHeader(file_.writer(), header_, largest_);
        file_.finish();
        return true;
    } catch (...) {
        return false;  // the disk that failed the output fails its repair too
    }
}

void KwxOutput::discard() noexcept {
    run_ = {};
    file_.abandon();  // nothing whole: removed or emptied as the policy says
}

}  // namespace kwx
