#include "block_scanner.h"

#include "file_reader.h"
#include "text_format.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kwx {
namespace {

// One count for every scanner's buffer contents, so that a block of one
// scanner is never taken for one still in place in another's buffer.
uint32_t newBufferGeneration() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

BlockScanner::BlockScanner(FileReader& source, uint64_t firstBlockOffset, uint64_t length,
                           size_t bufferSize)
    : BlockScanner([&source](uint8_t* data, size_t n) { return source.read(data, n); },
                   firstBlockOffset, length, bufferSize) {
    source_ = &source;
}

BlockScanner::BlockScanner(ReadFunction read, uint64_t firstBlockOffset, uint64_t length,
                           size_t bufferSize)
    : read_(std::move(read)),
      position_(firstBlockOffset),
      length_(length),
      // Never more than the blocks can fill (a small file gets a small buffer),
      // never less than the largest block; nothing needs clearing first.
      bufferSize_(std::max<size_t>(
          static_cast<size_t>(std::min<uint64_t>(
              bufferSize, length > firstBlockOffset ? length - firstBlockOffset : 0)),
          kBlockHeaderSize + 2 * kMaxBlockSamples)),
      storage_(std::make_unique_for_overwrite<uint8_t[]>(bufferSize_)),
      data_(storage_.get()),
      generation_(newBufferGeneration()) {}

BlockScanner::BlockScanner(std::span<const uint8_t> file, uint64_t firstBlockOffset)
    : position_(firstBlockOffset),
      length_(file.size()),
      data_(file.data()),
      begin_(static_cast<size_t>(std::min<uint64_t>(firstBlockOffset, file.size()))),
      end_(file.size()),
      generation_(newBufferGeneration()) {}

bool BlockScanner::ensure(size_t bytes) {
    if (end_ - begin_ >= bytes) return true;
    if (!read_) return false;  // a file in memory has nothing more to read
    if (beforeRefill_) beforeRefill_();
    uint8_t* buffer = storage_.get();
    generation_ = newBufferGeneration();
    std::memmove(buffer, buffer + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < bytes) {
        const size_t got = read_(buffer + end_, bufferSize_ - end_);
        if (got == 0) return false;
        end_ += got;
    }
    return true;
}

BlockRead BlockScanner::next(ScannedBlock& block) {
    if (position_ >= length_) return BlockRead::End;

    block.offset = position_;
    position_ += kBlockHeaderSize;
    // The buffer holds the next block almost always: ensure() only when it does not.
    if (end_ - begin_ < kBlockHeaderSize && !ensure(kBlockHeaderSize)) {
        begin_ = end_;
        return BlockRead::TruncatedHeader;
    }
    block.header = KwxBlockHeader::decode(data_ + begin_);
    block.sampleCount = 0;
    block.bytes = data_ + begin_;
    block.byteCount = kBlockHeaderSize;
    block.bufferGeneration = generation_;

    if (block.header.WaveformCount < 1) {
        begin_ += kBlockHeaderSize;
        return BlockRead::Block;
    }
    const int32_t n = block.header.declaredSampleCount();
    if (n < 0 || n > kMaxBlockSamples || position_ + 2 * static_cast<uint64_t>(n) > length_) {
        failureMessage_ = formatText("Invalid buffer size %d at file position %.0f", n,
                                     static_cast<double>(position_));
        return BlockRead::BadSize;
    }
    const size_t total = kBlockHeaderSize + 2 * static_cast<size_t>(n);
    position_ += 2 * static_cast<size_t>(n);
    block.sampleCount = n;
    if (end_ - begin_ < total) {
        if (!ensure(total)) {
            begin_ = end_;
            return BlockRead::ShortSamples;
        }
        block.bytes = data_ + begin_;  // the buffer moved the block
        block.bufferGeneration = generation_;
    }
    block.byteCount = total;
    begin_ += total;
    return BlockRead::Block;
}

}  // namespace kwx
