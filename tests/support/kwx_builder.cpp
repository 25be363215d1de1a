/*
 * Assembles KWX files in memory from a file header, lists of event and slow channel headers, and a
 * growing run of block bytes. The setters change those pieces and return the builder so calls
 * chain; bytes() then lays them out as header, spike, event and slow channel sections, then
 * blocks. Block calls append, so their order is the file order, while channel sections may be set
 * before or after them. The other functions read and write whole files and give tests links and
 * temporary folders.
 */
#include "kwx_builder.h"

#include "formats/byte_order.h"
#include "formats/platform/system_path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kwx::test {

KwxBuilder::KwxBuilder() {
    header_.TickRate = 40000;
    header_.PointsPerWaveform = 4;
    header_.WaveformRate = 40000;
    header_.Year = 2026;
    header_.Month = 12;
    header_.Day = 16;
    header_.SlowSampleBits = 12;
    // Opaque bytes with recognisable content, to prove they are carried through.
    for (size_t i = 0; i < 8; ++i) header_.raw[i] = static_cast<uint8_t>(0xA0 + i);
    header_.raw[200] = 0x5A;
    header_.raw[204] = 0x6B;
}

KwxBuilder& KwxBuilder::tickRate(int32_t ticks) {
    header_.TickRate = ticks;
    return *this;
}

KwxBuilder& KwxBuilder::pointsPerWaveform(int32_t points) {
    header_.PointsPerWaveform = points;
    return *this;
}

// The field is cleared first, so a shorter text leaves nothing of an earlier one behind. A text
// longer than the field is cut to its size and then has no terminating zero.
KwxBuilder& KwxBuilder::comment(const std::string& text) {
    header_.Comment.fill('\0');
    std::memcpy(header_.Comment.data(), text.data(), std::min(text.size(), header_.Comment.size()));
    return *this;
}

// Stores only the count; bytes() makes up that many records from it.
KwxBuilder& KwxBuilder::spikeChannels(int32_t count) {
    header_.SpikeChannelCount = count;
    return *this;
}

// Replaces the headers of an earlier call. A zero or negative count leaves the list empty, yet the
// file header stores the count as given.
KwxBuilder& KwxBuilder::eventChannels(int32_t count) {
    eventHeaders_.clear();
    for (int32_t i = 1; i <= count; ++i) {
        KwxEventChannelHeader h;
        const std::string name = "Event" + std::to_string(i);
        std::memcpy(h.Name.data(), name.data(), name.size());
        h.Channel = i;
        // Keeps the low eight bits of the number, so channels 1 and 257 carry the same mark.
        h.raw[100] = static_cast<uint8_t>(i);
        eventHeaders_.push_back(h);
    }
    header_.EventChannelCount = count;
    return *this;
}

KwxBuilder& KwxBuilder::slowChannels(int32_t count, int32_t frequency, int32_t gain,
                                     int32_t preAmpGain) {
    slowHeaders_.clear();
    // With a count of 0 the loop never reaches slowChannel(), which otherwise updates this field,
    // so an earlier count would stay.
    header_.SlowChannelCount = 0;
    for (int32_t i = 0; i < count; ++i) slowChannel(frequency, gain, 1, preAmpGain);
    return *this;
}

KwxBuilder& KwxBuilder::slowChannel(int32_t frequency, int32_t gain, int32_t enabled,
                                    int32_t preAmpGain) {
    KwxSlowChannelHeader h;
    h.DigitizingFrequency = frequency;
    h.Gain = gain;
    h.Enabled = enabled;
    h.PreAmpGain = preAmpGain;
    // The index is taken before the push, so the first header is marked 0.
    h.raw[0] = static_cast<uint8_t>(slowHeaders_.size());
    slowHeaders_.push_back(h);
    header_.SlowChannelCount = static_cast<int32_t>(slowHeaders_.size());
    return *this;
}

KwxBlockHeader blockHeader(int16_t type, int16_t channel, int16_t unit, int64_t ticks,
                           int16_t waveformCount, int16_t wordsPerWaveform) {
    KwxBlockHeader h;
    h.Type = type;
    // The unsigned cast makes the shift bring in zeros. For ticks 4294967298 (2^32 + 2) the high
    // field gets 1 and the low field 2.
    h.TimestampHigh = static_cast<uint16_t>(static_cast<uint64_t>(ticks) >> 32);
    h.TimestampLow = static_cast<uint32_t>(ticks);
    h.Channel = channel;
    h.Unit = unit;
    h.WaveformCount = waveformCount;
    h.WordsPerWaveform = wordsPerWaveform;
    return h;
}

// An empty sample list gives a header with zero waveforms and zero words. The word count is 16
// bits signed, so it matches the appended samples only up to 32767 of them.
KwxBuilder& KwxBuilder::spike(int16_t channel, int16_t unit, int64_t ticks,
                              const std::vector<int16_t>& samples) {
    const auto words = static_cast<int16_t>(samples.size());
    return block(blockHeader(kSpikeBlock, channel, unit, ticks, samples.empty() ? 0 : 1, words),
                 samples);
}

KwxBuilder& KwxBuilder::event(int16_t channel, int64_t ticks) {
    return block(blockHeader(kEventBlock, channel, 0, ticks, 0, 0));
}

KwxBuilder& KwxBuilder::continuous(int16_t channel, int64_t ticks,
                                   const std::vector<int16_t>& samples) {
    const auto words = static_cast<int16_t>(samples.size());
    return block(blockHeader(kContinuousBlock, channel, 0, ticks, samples.empty() ? 0 : 1, words),
                 samples);
}

// The header is written as given and never compared with the samples, so a test can announce more
// or fewer than follow. Three samples add six bytes after the header.
KwxBuilder& KwxBuilder::block(const KwxBlockHeader& header, const std::vector<int16_t>& samples) {
    uint8_t bytes[kBlockHeaderSize];
    header.encode(bytes);
    blocks_.insert(blocks_.end(), bytes, bytes + sizeof bytes);
    for (const int16_t s : samples) {
        uint8_t b[2];
        storeI16(b, s);
        blocks_.insert(blocks_.end(), b, b + 2);
    }
    return *this;
}

KwxBuilder& KwxBuilder::rawBytes(const std::vector<uint8_t>& bytes) {
    blocks_.insert(blocks_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Counts spike records from the header field but event and slow records from their lists, just as
// bytes() does. Setting a channel section afterwards moves the blocks, so an offset taken earlier
// no longer holds.
uint64_t KwxBuilder::nextBlockOffset() const {
    return kFileHeaderSize + kChannelHeaderSize * static_cast<uint64_t>(header_.SpikeChannelCount) +
           kEventChannelHeaderSize * eventHeaders_.size() +
           kSlowChannelHeaderSize * slowHeaders_.size() + blocks_.size();
}

std::vector<uint8_t> KwxBuilder::bytes() const {
    std::vector<uint8_t> out(kFileHeaderSize);
    header_.encode(out.data());
    for (int32_t i = 0; i < header_.SpikeChannelCount; ++i) {
        // Each spike record is filled with one byte value, 0x10 for the first and 0x11 for the
        // second, so records can be told apart.
        std::vector<uint8_t> record(kChannelHeaderSize, static_cast<uint8_t>(0x10 + i));
        out.insert(out.end(), record.begin(), record.end());
    }
    for (const auto& h : eventHeaders_) {
        uint8_t record[kEventChannelHeaderSize];
        h.encode(record);
        out.insert(out.end(), record, record + sizeof record);
    }
    for (const auto& h : slowHeaders_) {
        uint8_t record[kSlowChannelHeaderSize];
        h.encode(record);
        out.insert(out.end(), record, record + sizeof record);
    }
    out.insert(out.end(), blocks_.begin(), blocks_.end());
    return out;
}

void KwxBuilder::writeTo(const std::string& path) const { writeFileBytes(path, bytes()); }

// Opening at the end makes tellg() give the file size, which sizes the buffer before the seek back
// to the start.
std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    // One read of the whole file: byte-by-byte iteration is slow in sanitizer builds.
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Drops the unfilled tail if fewer bytes arrived than the size promised.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

#ifdef _WIN32
constexpr bool kTestsMakeSymlinks = false;
#else
constexpr bool kTestsMakeSymlinks = true;
#endif

bool makeSymlink(const std::string& target, const std::string& link) {
    if (!kTestsMakeSymlinks) return false;
    // This overload throws when the link cannot be made, so false only ever means that the
    // platform makes none.
    std::filesystem::create_symlink(pathFromUtf8(target), pathFromUtf8(link));
    return true;
}

bool makeFolderSymlink(const std::string& target, const std::string& link) {
    if (!kTestsMakeSymlinks) return false;
    std::filesystem::create_directory_symlink(pathFromUtf8(target), pathFromUtf8(link));
    return true;
}

TempDir::TempDir() {
    // A new folder of a random name (mkdtemp is POSIX only).
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "kwxtest-%08x%08x", random(), random());
        std::error_code error;
        // create_directory() returns false without an error when the name already exists, so a
        // folder made by someone else is never adopted; the loop tries another name instead.
        if (std::filesystem::create_directory(base / name, error) && !error) {
            root_ = utf8FromPath(base / name);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + utf8FromPath(base));
}

// Passing an error code keeps remove_all() from throwing out of the destructor; what cannot be
// removed stays on disk.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(pathFromUtf8(root_), ignored);
}

// Only builds the name and creates nothing. An absolute name would replace the root instead of
// being joined to it.
std::string TempDir::path(const std::string& name) const {
    // Joined with the system's separator, so names compare equal to the ones
    // a folder listing gives.
    return utf8FromPath(pathFromUtf8(root_) / pathFromUtf8(name));
}

}  // namespace kwx::test
