#pragma once
// Builds small DDT files byte by byte for tests, and decodes outputs:
//   DdtBuilder().channels(3).frequency(1000).patternFrames(2500).writeTo(path)
// Header-only, so that it needs no build changes.

#include "formats/byte_order.h"
#include "formats/ddt_format.h"
#include "tests/support/kwx_builder.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwx::test {

// The sample the pattern puts at frame t of channel c: distinct across nearby
// frames and channels, so any misplaced sample shows.
inline int16_t patternSample(uint64_t t, int c) {
    return static_cast<int16_t>(static_cast<uint16_t>(t * 7 + static_cast<uint64_t>(c) * 4099 + 1));
}

class DdtBuilder {
public:
    DdtBuilder() {
        header_.Version = 102;
        header_.DataOffset = 432;
        header_.Frequency = 1000.0;
        header_.ChannelCount = 1;
        header_.Year = 2026;
        header_.Month = 12;
        header_.Day = 16;
        header_.Hour = 9;
        header_.PreAmpGain = 1000;
        const char comment[] = "test file";
        std::memcpy(header_.Comment.data(), comment, sizeof comment);
        header_.BitsPerSample = 12;
        for (size_t j = 0; j < header_.ChannelGains.size(); ++j) {
            header_.ChannelGains[j] = static_cast<uint8_t>(10 + j);
        }
        // Reserved bytes with recognisable content, to prove they are carried through.
        header_.raw[241] = 0xA5;
        header_.raw[431] = 0x5A;
    }

    DdtBuilder& channels(int32_t n) {
        header_.ChannelCount = n;
        return *this;
    }
    DdtBuilder& frequency(double hz) {
        header_.Frequency = hz;
        return *this;
    }
    DdtBuilder& startTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second) {
        header_.Year = year;
        header_.Month = month;
        header_.Day = day;
        header_.Hour = hour;
        header_.Minute = minute;
        header_.Second = second;
        return *this;
    }
    DdtHeader& header() { return header_; }

    // `count` frames of patternSample values, after the frames added so far.
    DdtBuilder& patternFrames(uint64_t count) {
        const auto n = static_cast<uint64_t>(header_.ChannelCount);
        for (uint64_t t = 0; t < count; ++t, ++frames_) {
            for (uint64_t c = 0; c < n; ++c)
                appendSample(patternSample(frames_, static_cast<int>(c)));
        }
        return *this;
    }
    DdtBuilder& rawBytes(const std::vector<uint8_t>& bytes) {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(kDdtHeaderSize);
        header_.encode(out.data());
        out.insert(out.end(), data_.begin(), data_.end());
        return out;
    }
    void writeTo(const std::string& path) const { writeFileBytes(path, bytes()); }

private:
    void appendSample(int16_t value) {
        uint8_t b[2];
        storeI16(b, value);
        data_.insert(data_.end(), b, b + 2);
    }

    DdtHeader header_;
    uint64_t frames_ = 0;
    std::vector<uint8_t> data_;
};

// A DDT file as written by this program: the header, then whole frames from byte 432.
struct DecodedDdt {
    DdtHeader header;
    std::vector<std::vector<int16_t>> frames;  // frames[t][c]
};

inline DecodedDdt decodeDdt(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kDdtHeaderSize) throw std::runtime_error("shorter than a DDT header");
    DecodedDdt ddt;
    ddt.header = DdtHeader::decode(bytes.data());
    const auto n = static_cast<size_t>(ddt.header.ChannelCount);
    if (n == 0 || (bytes.size() - kDdtHeaderSize) % (2 * n) != 0) {
        throw std::runtime_error("data is not a whole number of frames");
    }
    for (size_t at = kDdtHeaderSize; at < bytes.size(); at += 2 * n) {
        std::vector<int16_t> frame(n);
        for (size_t c = 0; c < n; ++c) frame[c] = loadI16(bytes.data() + at + 2 * c);
        ddt.frames.push_back(std::move(frame));
    }
    return ddt;
}

}  // namespace kwx::test
