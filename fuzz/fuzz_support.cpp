/*
 * Gives the fuzz targets their scratch files, their fuzzed parameters and their checks on what an
 * operation wrote. A target draws its parameters from the tail of the input first, writes the rest
 * to a scratch file and runs the operation. The checkers then read the output whole into memory,
 * decode it and return what they found, and the target passes that to require(), which ends the
 * process on a broken invariant. The scratch folder is made on first use and shared by later runs
 * in the process, so a file left behind is still there for the next run.
 */
#include "fuzz_support.h"

#include "formats/block_checks.h"
#include "formats/byte_order.h"
#include "tests/support/kwx_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kwx::fuzz {

namespace {

std::string& scratchDirName() {
    static std::string dir;
    return dir;
}

void removeScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, as an exception leaving
    // an exit handler would terminate the process.
    std::filesystem::remove_all(scratchDirName(), ignored);
}

}  // namespace

// Named after the process, so that fuzz/smoke_run.sh can remove what a run
// that crashed (and so never reached its exit handlers) left behind.
const std::string& scratchDir() {
    static const bool made = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern =
            std::string(base) + "/kwxfuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        // The name must be stored before the handler is registered. Exit handlers and static
        // destructors run in reverse order, so the string is then still alive when
        // removeScratchDir reads it.
        scratchDirName() = pattern;
        std::atexit(removeScratchDir);
        return true;
    }();
    (void)made;
    return scratchDirName();
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

// Plain system calls: stream iterators cost more than the operation under test.
void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    // O_TRUNC matters because targets reuse their file names: without it a shorter input would
    // keep the tail of a longer one before it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "a scratch file can be created");
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Size 0
    // leaves an empty file.
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        require(put > 0, "a scratch file can be written");
        done += static_cast<size_t>(put);
    }
    ::close(fd);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as empty, so callers that must tell the two apart ask
// fileExists first.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    // Cuts off the zero-filled rest when reading stopped before the size fstat gave.
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

bool sameBytes(const std::string& path, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes = readBytes(path);
    return bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

// Unlike assert, this still checks in builds with NDEBUG.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Recounts the blocks into a second header while walking the file, then compares its count tables
// with the stored ones. Without a whole file header the flags other than exists stay false.
KwxOutputCheck checkKwxOutput(const std::string& path) {
    KwxOutputCheck check;
    if (!fileExists(path)) return check;
    check.exists = true;
    const std::vector<uint8_t> bytes = readBytes(path);
    KwxFileHeader recounted;
    recounted.resetCounts();
    LargestTimestamp largest;
    const test::KwxBlockWalk walk = test::walkKwxBytes(bytes, [&](const ScannedBlock& scanned) {
        const KwxBlockHeader& block = scanned.header;
        largest.see(block.timestamp());
        if (!(block.Type == kEventBlock && block.Channel == 200)) {
            check.largestWithoutFileStarts =
                std::max(check.largestWithoutFileStarts, block.timestamp());
        }
        countBlock(recounted, block, scanned.sampleCount);
        switch (block.Type) {
            case kSpikeBlock:
                // The first spike block sets both bounds, since the initial 0 would otherwise win
                // the minimum: channels 5 then 3 give lowest 3, not 0. This relies on spikeBlocks
                // being raised after both bounds.
                check.lowestSpikeChannel =
                    check.spikeBlocks == 0 ? block.Channel
                                           : std::min<int>(check.lowestSpikeChannel, block.Channel);
                check.highestSpikeChannel =
                    check.spikeBlocks == 0
                        ? block.Channel
                        : std::max<int>(check.highestSpikeChannel, block.Channel);
                ++check.spikeBlocks;
                break;
            case kEventBlock: ++check.eventBlocks; break;
            case kContinuousBlock: ++check.continuousBlocks; break;
            default: ++check.otherBlocks; break;
        }
        check.lastBlock = block;
        ++check.blocks;
    });
    if (!walk.hasFileHeader) return check;
    const KwxFileHeader& header = walk.header;
    check.header = header;
    // An output whose source ended inside its header sections holds what was
    // there and no block: the walk starts past its end and finds nothing wrong.
    check.blocksWellFormed = walk.end == BlockRead::End;
    check.eventCountsMatch =
        std::memcmp(header.EventCounts, recounted.EventCounts, sizeof header.EventCounts) == 0;
    check.countsMatch = check.eventCountsMatch &&
                        std::memcmp(header.TimestampCounts, recounted.TimestampCounts,
                                    sizeof header.TimestampCounts) == 0 &&
                        std::memcmp(header.WaveformCounts, recounted.WaveformCounts,
                                    sizeof header.WaveformCounts) == 0;
    check.largestWritten = largest.value();
    check.lastTimestamp = header.LastTimestamp;
    return check;
}

DdtOutputCheck checkDdtOutput(const std::string& path) {
    DdtOutputCheck check;
    if (!fileExists(path)) return check;
    check.exists = true;
    check.bytes = readBytes(path);
    check.size = check.bytes.size();
    if (check.size < kDdtHeaderSize) return check;
    check.header = DdtHeader::decode(check.bytes.data());
    // Must come before the division below, as a count of 0 would give a frame size of 0.
    if (check.header.ChannelCount < 1) return check;
    const uint64_t frameSize = check.header.frameSize();
    // With 3 channels (6-byte frames), 450 bytes are 18 past the header: 3 frames, well formed.
    // 451 bytes also give 3 frames but leave a byte over. A bare header is well formed with 0
    // frames.
    check.wellFormed = (check.size - kDdtHeaderSize) % frameSize == 0;
    check.frames = (check.size - kDdtHeaderSize) / frameSize;
    return check;
}

std::vector<std::string> scratchFilesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(scratchDir().c_str());
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    return names;
}

void removeScratchFilesStartingWith(const std::string& prefix) {
    // The names are collected and the folder closed before the first removal, so no file is
    // deleted while the listing is being read.
    for (const auto& name : scratchFilesStartingWith(prefix)) removeFile(scratchPath(name));
}

bool KwxOutputCheck::lastTimestampMatches() const {
    constexpr double kFortyBits = 1099511627776.0;
    const double expected = static_cast<double>(largestWritten) + 1.0;
    // Below the limit the match is exact: largest block 999 needs 1000. Past it the stored
    // timestamps have lost their high bits: a full value of 2^40 + 5 is stored as 5, so
    // LastTimestamp 2^40 + 6 passes against an expected 6. NaN fails both comparisons.
    return lastTimestamp - 1.0 < kFortyBits ? lastTimestamp == expected : lastTimestamp >= expected;
}

// Takes the last byte left and shortens the caller's size with it. An exhausted input yields 0, so
// short inputs still give a full set of parameters.
uint8_t ParamReader::byte() {
    if (size_ == 0) return 0;
    --size_;
    return data_[size_];
}

uint16_t ParamReader::uint16() {
    // Read in its own statement to fix the order: the last byte is the low one, so an input ending
    // in 01 02 gives 0x0102, or 258.
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
}

float ParamReader::float32() {
    const uint32_t bits = static_cast<uint32_t>(int32());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string ParamReader::text(size_t maxLength) {
    // With maxLength 8 a length byte of 20 gives 20 % 9 = 2 characters, fewer if the input runs
    // out.
    const size_t length = byte() % (maxLength + 1);
    std::string result;
    for (size_t i = 0; i < length && size_ > 0; ++i) result.push_back(static_cast<char>(byte()));
    return result;
}

int32_t ParamReader::int32() {
    // Braced initialisers are evaluated left to right, so b[0] is the input's last byte and the
    // value is reproducible.
    uint8_t b[4] = {byte(), byte(), byte(), byte()};
    return loadI32(b);
}

double ParamReader::smallDouble(double scale) {
    // The 16-bit value is scaled to [0, 1), stretched to three times scale and moved down by one.
    // For scale 50, 0 gives -50, 32768 gives 25 and 65535 just under 100.
    return (static_cast<double>(static_cast<uint16_t>(byte() | (byte() << 8))) / 65536.0) * 3 *
               scale -
           scale;
}

}  // namespace kwx::fuzz

// Every run allocates a few buffers of tens of kilobytes. With the default
// 256 MiB quarantine each allocation lands on memory handed back to the system
// long ago, and page faults cost more than the run itself; 16 MiB still holds
// the frees of hundreds of runs for use-after-free reports. ASAN_OPTIONS given
// on the command line win over these.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
