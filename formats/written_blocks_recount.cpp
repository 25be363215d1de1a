#include "written_blocks_recount.h"

#include "file_writer.h"

#include <algorithm>
#include <vector>

namespace kwx {
namespace {

// Serves small reads from a large chunk of the file, so the walk costs one
// system call per chunk rather than two per block.
class ChunkedView {
public:
    ChunkedView(FileWriter& file, uint64_t length) : file_(file), length_(length), chunk_(kChunk) {}

    // Copies n bytes at offset into out; false when the file ends first.
    bool read(uint64_t offset, uint8_t* out, size_t n) {
        if (offset + n > length_) return false;
        if (offset < chunkStart_ || offset + n > chunkStart_ + chunkFill_) {
            chunkStart_ = offset;
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, length_ - offset));
            chunkFill_ = file_.readAt(offset, chunk_.data(), want);
            if (chunkFill_ < n) return false;
        }
        std::copy_n(chunk_.data() + (offset - chunkStart_), n, out);
        return true;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    FileWriter& file_;
    uint64_t length_;
    std::vector<uint8_t> chunk_;
    uint64_t chunkStart_ = 0;
    size_t chunkFill_ = 0;
};

}  // namespace

LargestTimestamp recountWrittenBlocks(FileWriter& output, KwxFileHeader& header,
                                      uint64_t firstBlockOffset) {
    header.resetCounts();
    LargestTimestamp largest;
    const uint64_t length = output.length();
    ChunkedView view(output, length);

    uint64_t at = firstBlockOffset;
    uint8_t headerBytes[kBlockHeaderSize];
    uint8_t sampleBytes[2 * kMaxBlockSamples];
    while (view.read(at, headerBytes, sizeof headerBytes)) {
        const KwxBlockHeader block = KwxBlockHeader::decode(headerBytes);
        const int32_t n = block.declaredSampleCount();
        if (n < 0 || n > kMaxBlockSamples) break;
        const size_t sampleByteCount = 2 * static_cast<size_t>(n);
        if (!view.read(at + kBlockHeaderSize, sampleBytes, sampleByteCount)) break;
        countBlock(header, block, n);
        largest.see(block.timestamp());
        at += kBlockHeaderSize + sampleByteCount;
    }
    if (at < length) output.truncate(at);
    return largest;
}

}  // namespace kwx
