#pragma once
// What the fuzz targets share: scratch files in memory-backed storage and the
// invariants every output must keep.

#include "formats/kwx_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwx::fuzz {

// A scratch folder for this process (in /dev/shm when it exists).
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
    bool blocksWellFormed = false;
    uint64_t blocks = 0;
    int64_t largestWritten = 0;  // largest block timestamp as stored (40 bits at most)
    double lastTimestamp = 0;    // as the header says

    // LastTimestamp is the largest written timestamp + 1. Writers keep the full
    // value before the cut to 40 bits, so beyond 2^40 it may only be larger.
    bool lastTimestampMatches() const;
};

// Walks a KWX output: are its blocks whole and valid, do its count tables
// match them?
KwxOutputCheck checkKwxOutput(const std::string& path);

// Reads fuzz-chosen parameters from the end of the input, so that the seed
// corpus (plain recordings) still starts with a recording.
class ParamReader {
public:
    ParamReader(const uint8_t* data, size_t& size) : data_(data), size_(size) {}
    uint8_t byte();
    int32_t int32();
    double smallDouble(double scale);  // a value in [-scale, 2 x scale)

private:
    const uint8_t* data_;
    size_t& size_;
};

}  // namespace kwx::fuzz
