#pragma once
// Builds small KWX files byte by byte for tests, in the order of the layout:
//   KwxBuilder().tickRate(40000).spikeChannels(2).spike(1, 0, 400000, {1, 2, 3}).bytes()

#include "formats/kwx_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx::test {

class KwxBuilder {
public:
    KwxBuilder();

    KwxBuilder& tickRate(int32_t ticks);
    KwxBuilder& pointsPerWaveform(int32_t points);
    KwxBuilder& comment(const std::string& text);
    // Channel-header sections; event channel headers get names "Event<n>" and channels 1..n.
    KwxBuilder& spikeChannels(int32_t count);
    KwxBuilder& eventChannels(int32_t count);
    // Slow channel headers, all enabled with the given frequency and gains.
    KwxBuilder& slowChannels(int32_t count, int32_t frequency = 1000, int32_t gain = 1,
                             int32_t preAmpGain = 1000);
    KwxBuilder& slowChannel(int32_t frequency, int32_t gain, int32_t enabled, int32_t preAmpGain);
    // Any header field not covered above.
    KwxFileHeader& header() { return header_; }
    const KwxFileHeader& header() const { return header_; }

    // Data blocks, in file order.
    KwxBuilder& spike(int16_t channel, int16_t unit, int64_t ticks,
                      const std::vector<int16_t>& samples);
    KwxBuilder& event(int16_t channel, int64_t ticks);
    KwxBuilder& continuous(int16_t channel, int64_t ticks, const std::vector<int16_t>& samples);
    // A block with any header values; `samples` are appended as given.
    KwxBuilder& block(const KwxBlockHeader& header, const std::vector<int16_t>& samples = {});
    // Raw bytes after the blocks written so far (for truncated or corrupt tails).
    KwxBuilder& rawBytes(const std::vector<uint8_t>& bytes);

    // Offset at which the next block will start.
    uint64_t nextBlockOffset() const;
    std::vector<uint8_t> bytes() const;
    void writeTo(const std::string& path) const;

private:
    KwxFileHeader header_;
    std::vector<KwxEventChannelHeader> eventHeaders_;
    std::vector<KwxSlowChannelHeader> slowHeaders_;
    std::vector<uint8_t> blocks_;
};

// Block header with the timestamp split into its two fields (TimestampHigh keeps 16 bits).
KwxBlockHeader blockHeader(int16_t type, int16_t channel, int16_t unit, int64_t ticks,
                           int16_t waveformCount, int16_t wordsPerWaveform);

std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh, empty directory for one test, removed when the object goes.
// Symbolic links, where a test may make them: on POSIX. Windows lets only
// privileged users make them (and Wine makes none), so there these make
// nothing and return false; tests then leave out their cases with links.
bool makeSymlink(const std::string& target, const std::string& link);
bool makeFolderSymlink(const std::string& target, const std::string& link);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const;
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace kwx::test
