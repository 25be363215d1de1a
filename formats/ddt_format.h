#pragma once
// The DDT continuous-data layout: a 432-byte header followed by interleaved
// 16-bit sample frames, one sample per channel, channel 0 first. Samples are
// moved as opaque 16-bit words; nothing here interprets their values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

class FileReader;

constexpr size_t kDdtHeaderSize = 432;
constexpr int kDdtGainEntries = 64;  // ChannelGains holds one byte per channel 0..63
constexpr int32_t kDdtWrittenVersion = 102;

struct DdtHeader {
    // The header as read; Reserved and any byte without a field below are carried through.
    std::array<uint8_t, kDdtHeaderSize> raw{};

    int32_t Version = 0;
    int32_t DataOffset = 0;
    double Frequency = 0.0;
    int32_t ChannelCount = 0;
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t PreAmpGain = 0;
    std::array<char, 128> Comment{};
    uint8_t BitsPerSample = 0;
    std::array<uint8_t, kDdtGainEntries> ChannelGains{};

    static DdtHeader decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;
    std::array<uint8_t, kDdtHeaderSize> encoded() const;

    // 2 x ChannelCount bytes (meaningful once the header has been validated).
    uint64_t frameSize() const;
    // (length - DataOffset) / frameSize in unsigned 64-bit arithmetic.
    uint64_t frameCount(uint64_t fileLength) const;
    // frameCount / Frequency, in seconds.
    double durationSeconds(uint64_t fileLength) const;
};

// The header a copying writer (the splits) puts before its samples: the input's
// header with DataOffset 432, since the copy's samples begin right after it.
DdtHeader headerForCopy(const DdtHeader& input);

// The whole file, header included, in MB of 1048576 bytes.
double sizeInMb(uint64_t fileLength);

// Why a header that was read whole cannot be used: a channel count below 1, a
// frequency that is not above 0 (NaN included), or a data offset outside the
// file. Empty when the header is usable.
std::string ddtHeaderProblem(const DdtHeader& header, uint64_t fileLength);

// What reading a DDT file's header found.
struct DdtHeaderRead {
    bool opened = false;  // the file opened, so `length` is known
    uint64_t length = 0;
    bool headerRead = false;  // all 432 header bytes arrived (they may still be refused)
    DdtHeader header;
    std::string message;  // empty when the header was read and is usable
    bool ok() const { return message.empty(); }
};

// Opens `path` for reading, takes its length and reads and checks the header:
// "Cannot open original data file '%s'", "DDT file is too small", "Cannot read
// DDT file header", then the header checks above. The file stays open (at byte
// 432) only when the result is ok. Throws FileError on a device error.
// `sharedOpen`: without exclusive access, for a survey that only looks.
DdtHeaderRead readDdtHeader(FileReader& file, const std::string& path, bool sharedOpen = false);

}  // namespace kwx
