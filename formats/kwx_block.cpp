/*
 * Reads single samples out of a block's stored bytes, two per sample, and writes a block as its
 * encoded header followed by the sampleCount samples in use.
 */
#include "kwx_block.h"

#include "byte_order.h"
#include "file_writer.h"

namespace kwx {

int16_t KwxBlock::sample(int index) const {
    return loadI16(sampleBytes.data() + 2 * static_cast<size_t>(index));
}

void writeBlock(FileWriter& output, const KwxBlock& block) {
    uint8_t headerBytes[kBlockHeaderSize];
    block.header.encode(headerBytes);
    output.write(headerBytes, sizeof headerBytes);
    if (block.sampleCount > 0) output.write(block.sampleBytes.data(), block.sampleByteCount());
}

}  // namespace kwx
