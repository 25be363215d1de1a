#pragma once
// One data block held in memory: its header and its samples as stored.

#include "kwx_format.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kwx {

class FileWriter;

struct KwxBlock {
    KwxBlockHeader header;
    int32_t sampleCount = 0;
    // sampleCount little-endian int16 values, exactly as in the file.
    std::array<uint8_t, 2 * kMaxBlockSamples> sampleBytes{};

    int16_t sample(int index) const;
    size_t sampleByteCount() const { return 2 * static_cast<size_t>(sampleCount); }
};

// Writes the 16-byte block header and, when there are any, the samples.
void writeBlock(FileWriter& output, const KwxBlock& block);

}  // namespace kwx
