/*
 * Turns KWX bytes back into a header and blocks that tests can compare. walkKwxBytes() drives the
 * scanner and records how it stopped, decodeKwx() copies the blocks out and makes an incomplete
 * walk an exception, and the remaining functions work on that decoded result.
 */
#include "kwx_decoder.h"

#include "formats/byte_order.h"

#include <algorithm>
#include <stdexcept>

namespace kwx::test {

KwxBlockWalk walkKwxBytes(std::span<const uint8_t> bytes,
                          const std::function<void(const ScannedBlock&)>& onBlock) {
    KwxBlockWalk walk;
    walk.fileSize = bytes.size();
    if (bytes.size() < kFileHeaderSize) return walk;
    walk.hasFileHeader = true;
    walk.header = KwxFileHeader::decode(bytes.data());
    BlockScanner scanner(bytes, walk.header.dataOffset());
    // The same object is refilled at each step, so onBlock must copy what it wants to keep.
    ScannedBlock block;
    while ((walk.end = scanner.next(block)) == BlockRead::Block) onBlock(block);
    walk.endPosition = scanner.position();
    if (walk.end == BlockRead::BadSize) walk.failureMessage = scanner.failureMessage();
    return walk;
}

DecodedKwx decodeKwx(const std::vector<uint8_t>& bytes) {
    DecodedKwx kwx;
    const KwxBlockWalk walk = walkKwxBytes(bytes, [&kwx](const ScannedBlock& scanned) {
        DecodedBlock block;
        block.header = scanned.header;
        block.samples.resize(static_cast<size_t>(scanned.sampleCount));
        for (int32_t i = 0; i < scanned.sampleCount; ++i) {
            block.samples[static_cast<size_t>(i)] = loadI16(scanned.samples() + 2 * i);
        }
        kwx.blocks.push_back(std::move(block));
    });
    // Checked first because a walk without a header still has its default end, BlockRead::End.
    if (!walk.hasFileHeader) throw std::runtime_error("shorter than a KWX header");
    if (walk.end == BlockRead::BadSize || walk.end == BlockRead::ShortSamples) {
        throw std::runtime_error("block runs past the end");
    }
    if (!walk.whole()) throw std::runtime_error("trailing bytes after the last block");
    kwx.header = walk.header;
    return kwx;
}

// Recounts into a copy of the header and compares the full encodings, so only what the reset and
// recount changed can make them differ.
bool countsMatchBlocks(const DecodedKwx& kwx) {
    KwxFileHeader recounted = kwx.header;
    recounted.resetCounts();
    for (const auto& block : kwx.blocks) {
        countBlock(recounted, block.header, static_cast<int32_t>(block.samples.size()));
    }
    return recounted.encoded() == kwx.header.encoded();
}

int64_t largestBlockTimestamp(const DecodedKwx& kwx) {
    int64_t largest = 0;
    for (const auto& block : kwx.blocks) largest = std::max(largest, block.header.timestamp());
    return largest;
}

}  // namespace kwx::test
