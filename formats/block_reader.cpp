/*
 * Reads blocks from a FileReader in sequence, copying header and samples into the caller's block
 * and keeping its own count of the position. That count, not the source, decides where the blocks
 * end, so the source must not be moved between calls.
 */
#include "block_reader.h"

#include "file_reader.h"
#include "text_format.h"

namespace kwx {

BlockReader::BlockReader(FileReader& source, uint64_t firstBlockOffset, uint64_t length)
    : source_(source), position_(firstBlockOffset), length_(length) {}

BlockRead BlockReader::next(KwxBlock& block) {
    if (position_ >= length_) return BlockRead::End;

    uint8_t headerBytes[kBlockHeaderSize];
    const size_t got = source_.read(headerBytes, sizeof headerBytes);
    position_ += kBlockHeaderSize;
    if (got < sizeof headerBytes) return BlockRead::TruncatedHeader;
    block.header = KwxBlockHeader::decode(headerBytes);
    block.sampleCount = 0;

    const int32_t n = block.header.declaredSampleCount();
    if (block.header.WaveformCount < 1) return BlockRead::Block;
    // Tested before the read, so the samples fit the block's buffer and the source. With position
    // 116 and length 120, n = 2 ends at 120 and passes; n = 3 would end at 122 and is refused.
    if (n < 0 || n > kMaxBlockSamples || position_ + 2 * static_cast<uint64_t>(n) > length_) {
        failureMessage_ = formatText("Invalid buffer size %d at file position %.0f", n,
                                     static_cast<double>(position_));
        return BlockRead::BadSize;
    }
    const size_t bytes = 2 * static_cast<size_t>(n);
    const size_t delivered = source_.read(block.sampleBytes.data(), bytes);
    position_ += bytes;
    block.sampleCount = n;
    return delivered < bytes ? BlockRead::ShortSamples : BlockRead::Block;
}

}  // namespace kwx
