#pragma once
// What the fuzz targets share: scratch files in memory-backed storage and the
// invariants every output must keep.

#include "formats/ddt_format.h"
#include "formats/kwx_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwx::fuzz {

// A scratch folder for this process (in /dev/shm when it exists), named
// kwxfuzz-<pid>-..., removed with everything in it when the process exits.
const std::string& scratchDir();
std::string scratchPath(const std::string& name);

void writeBytes(const std::string& path, const uint8_t* data, size_t size);
std::vector<uint8_t> readBytes(const std::string& path);
// True when the file holds exactly these bytes (how targets check their input is untouched).
bool sameBytes(const std::string& path, const uint8_t* data, size_t size);
bool fileExists(const std::string& path);
void removeFile(const std::string& path);

// Aborts (a finding) with the reason when the condition fails.
void require(bool condition, const char* what);

struct KwxOutputCheck {
    bool exists = false;
    bool countsMatch = false;
    bool eventCountsMatch = false;  // EventCounts alone
    bool blocksWellFormed = false;
    uint64_t blocks = 0;
    int64_t largestWritten = 0;  // largest block timestamp as stored (40 bits at most)
    // The same without event blocks on channel 200 (the merge's FileStart
    // markers, which may lie past every other block).
    int64_t largestWithoutFileStarts = 0;
    KwxBlockHeader lastBlock;  // valid when blocks > 0
    double lastTimestamp = 0;  // as the header says
    KwxFileHeader header;      // valid when the file holds a whole header
    // Blocks by type, for the functions that promise which types they write.
    uint64_t spikeBlocks = 0, eventBlocks = 0, continuousBlocks = 0, otherBlocks = 0;
    // Spike channels written, lowest and highest (when spikeBlocks > 0).
    int lowestSpikeChannel = 0, highestSpikeChannel = 0;

    // LastTimestamp is the largest written timestamp + 1. Writers keep the full
    // value before the cut to 40 bits, so beyond 2^40 it may only be larger.
    bool lastTimestampMatches() const;
};

// Walks a KWX output: are its blocks whole and valid, do its count tables
// match them?
KwxOutputCheck checkKwxOutput(const std::string& path);

// A DDT output: the 432-byte header, then whole frames of ChannelCount samples.
struct DdtOutputCheck {
    bool exists = false;
    uint64_t size = 0;
    bool wellFormed = false;  // header whole, ChannelCount >= 1, whole frames only
    DdtHeader header;
    uint64_t frames = 0;
    std::vector<uint8_t> bytes;
};
DdtOutputCheck checkDdtOutput(const std::string& path);

// Names of the scratch files that start with `prefix` (one directory read).
std::vector<std::string> scratchFilesStartingWith(const std::string& prefix);

void removeScratchFilesStartingWith(const std::string& prefix);

// Reads fuzz-chosen parameters from the end of the input, so that the seed
// corpus (plain recordings) still starts with a recording.
class ParamReader {
public:
    ParamReader(const uint8_t* data, size_t& size) : data_(data), size_(size) {}
    uint8_t byte();
    uint16_t uint16();
    int32_t int32();
    float float32();                   // any bit pattern: NaN, infinities, subnormals
    double smallDouble(double scale);  // a value in [-scale, 2 x scale)
    // Up to maxLength bytes of text (the first byte says how many).
    std::string text(size_t maxLength);

private:
    const uint8_t* data_;
    size_t& size_;
};

}  // namespace kwx::fuzz
