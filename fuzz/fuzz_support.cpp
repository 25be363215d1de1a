#include "fuzz_support.h"

#include "formats/block_checks.h"
#include "formats/byte_order.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace kwx::fuzz {

const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/kwxfuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

KwxOutputCheck checkKwxOutput(const std::string& path) {
    KwxOutputCheck check;
    if (!std::filesystem::exists(path)) return check;
    check.exists = true;
    const std::vector<uint8_t> bytes = readBytes(path);
    if (bytes.size() < kFileHeaderSize) return check;
    const KwxFileHeader header = KwxFileHeader::decode(bytes.data());
    KwxFileHeader recounted = header;
    recounted.resetCounts();
    LargestTimestamp largest;
    uint64_t at = header.dataOffset();
    check.blocksWellFormed = true;
    while (at < bytes.size()) {
        if (at + kBlockHeaderSize > bytes.size()) {
            check.blocksWellFormed = false;
            break;
        }
        KwxBlockHeader block = KwxBlockHeader::decode(bytes.data() + at);
        at += kBlockHeaderSize;
        const int32_t n = block.declaredSampleCount();
        if (n < 0 || n > kMaxBlockSamples || at + 2 * static_cast<uint64_t>(n) > bytes.size()) {
            check.blocksWellFormed = false;
            break;
        }
        at += 2 * static_cast<uint64_t>(n);
        largest.see(block.timestamp());
        countBlock(recounted, block, n);
        ++check.blocks;
    }
    // An output whose source ended inside its header sections holds what was there and no block.
    check.countsMatch =
        std::memcmp(header.TimestampCounts, recounted.TimestampCounts, sizeof header.TimestampCounts) == 0 &&
        std::memcmp(header.WaveformCounts, recounted.WaveformCounts, sizeof header.WaveformCounts) == 0 &&
        std::memcmp(header.EventCounts, recounted.EventCounts, sizeof header.EventCounts) == 0;
    check.largestWritten = largest.value();
    check.lastTimestamp = header.LastTimestamp;
    return check;
}

bool KwxOutputCheck::lastTimestampMatches() const {
    constexpr double kFortyBits = 1099511627776.0;
    const double expected = static_cast<double>(largestWritten) + 1.0;
    return lastTimestamp - 1.0 < kFortyBits ? lastTimestamp == expected : lastTimestamp >= expected;
}

uint8_t ParamReader::byte() {
    if (size_ == 0) return 0;
    --size_;
    return data_[size_];
}

int32_t ParamReader::int32() {
    uint8_t b[4] = {byte(), byte(), byte(), byte()};
    return loadI32(b);
}

double ParamReader::smallDouble(double scale) {
    return (static_cast<double>(static_cast<uint16_t>(byte() | (byte() << 8))) / 65536.0) * 3 *
               scale -
           scale;
}

}  // namespace kwx::fuzz
