/*
 * Converts the fixed-size DDT header between file bytes and a DdtHeader, derives frame and
 * duration figures from it, and decides whether it can be used. On reading, readDdtHeader opens
 * the file, takes its length, decodes the header and passes it to ddtHeaderProblem. The derived
 * figures make sense only for a header that passed that check. On writing, the fields go back to
 * bytes through encode.
 */
#include "ddt_format.h"

#include "byte_order.h"
#include "file_reader.h"
#include "text_format.h"

#include <cmath>
#include <cstring>

namespace kwx {
namespace {

constexpr size_t kVersionAt = 0;
constexpr size_t kDataOffsetAt = 4;
constexpr size_t kFrequencyAt = 8;
constexpr size_t kChannelCountAt = 16;
constexpr size_t kYearAt = 20;  // Year..Second are six consecutive int32
constexpr size_t kPreAmpGainAt = 44;
constexpr size_t kCommentAt = 48;
constexpr size_t kBitsPerSampleAt = 176;
constexpr size_t kChannelGainsAt = 177;

constexpr double kMegabyte = 1048576.0;

constexpr const char* kCannotOpen = "Cannot open original data file '%s'";
constexpr const char* kTooSmall = "DDT file is too small";
constexpr const char* kCannotReadHeader = "Cannot read DDT file header";

}  // namespace

DdtHeader DdtHeader::decode(const uint8_t* bytes) {
    DdtHeader h;
    // The whole header is kept so that encode can give back bytes that have no field here. No
    // length is passed, so the caller must supply at least kDdtHeaderSize bytes.
    std::memcpy(h.raw.data(), bytes, kDdtHeaderSize);
    h.Version = loadI32(bytes + kVersionAt);
    h.DataOffset = loadI32(bytes + kDataOffsetAt);
    h.Frequency = loadF64(bytes + kFrequencyAt);
    h.ChannelCount = loadI32(bytes + kChannelCountAt);
    h.Year = loadI32(bytes + kYearAt);
    h.Month = loadI32(bytes + kYearAt + 4);
    h.Day = loadI32(bytes + kYearAt + 8);
    h.Hour = loadI32(bytes + kYearAt + 12);
    h.Minute = loadI32(bytes + kYearAt + 16);
    h.Second = loadI32(bytes + kYearAt + 20);
    h.PreAmpGain = loadI32(bytes + kPreAmpGainAt);
    std::memcpy(h.Comment.data(), bytes + kCommentAt, h.Comment.size());
    h.BitsPerSample = bytes[kBitsPerSampleAt];
    std::memcpy(h.ChannelGains.data(), bytes + kChannelGainsAt, h.ChannelGains.size());
    return h;
}

void DdtHeader::encode(uint8_t* bytes) const {
    // The raw copy goes down first and the fields over it. In the other order, old raw bytes would
    // overwrite a field changed since decode, such as the DataOffset set by headerForCopy.
    std::memcpy(bytes, raw.data(), kDdtHeaderSize);
    storeI32(bytes + kVersionAt, Version);
    storeI32(bytes + kDataOffsetAt, DataOffset);
    storeF64(bytes + kFrequencyAt, Frequency);
    storeI32(bytes + kChannelCountAt, ChannelCount);
    storeI32(bytes + kYearAt, Year);
    storeI32(bytes + kYearAt + 4, Month);
    storeI32(bytes + kYearAt + 8, Day);
    storeI32(bytes + kYearAt + 12, Hour);
    storeI32(bytes + kYearAt + 16, Minute);
    storeI32(bytes + kYearAt + 20, Second);
    storeI32(bytes + kPreAmpGainAt, PreAmpGain);
    std::memcpy(bytes + kCommentAt, Comment.data(), Comment.size());
    bytes[kBitsPerSampleAt] = BitsPerSample;
    std::memcpy(bytes + kChannelGainsAt, ChannelGains.data(), ChannelGains.size());
}

std::array<uint8_t, kDdtHeaderSize> DdtHeader::encoded() const {
    // Left uninitialised because encode fills all of it in its first step.
    std::array<uint8_t, kDdtHeaderSize> bytes;
    encode(bytes.data());
    return bytes;
}

uint64_t DdtHeader::frameSize() const {
    // Going through uint32_t keeps a negative count from being sign-extended: 4 channels give 8
    // bytes, and -1 gives 8589934590 rather than a value near 2^64.
    return 2 * static_cast<uint64_t>(static_cast<uint32_t>(ChannelCount));
}

uint64_t DdtHeader::frameCount(uint64_t fileLength) const {
    const uint64_t size = frameSize();
    // A channel count of 0 would otherwise divide by zero below.
    if (size == 0) return 0;
    // DataOffset is sign-extended, so a bad header wraps as unsigned arithmetic does.
    const uint64_t data = fileLength - static_cast<uint64_t>(static_cast<int64_t>(DataOffset));
    // Integer division drops an incomplete last frame: 1000 bytes with offset 432 and 4 channels
    // leave 568 data bytes, which is 71 frames, and 1005 bytes still give 71.
    return data / size;
}

double DdtHeader::durationSeconds(uint64_t fileLength) const {
    return static_cast<double>(frameCount(fileLength)) / Frequency;
}

DdtHeader headerForCopy(const DdtHeader& input) {
    DdtHeader copy = input;
    copy.DataOffset = static_cast<int32_t>(kDdtHeaderSize);
    return copy;
}

double sizeInMb(uint64_t fileLength) { return static_cast<double>(fileLength) / kMegabyte; }

std::string ddtHeaderProblem(const DdtHeader& header, uint64_t fileLength) {
    if (header.ChannelCount < 1) {
        return formatText(
            "Invalid DDT file header: the channel count is %d (it must be at least 1)",
            header.ChannelCount);
    }
    // Negated rather than written as <= 0, because every comparison with NaN is false and NaN
    // would then pass.
    if (!(header.Frequency > 0.0)) {
        return formatText(
            "Invalid DDT file header: the sampling frequency is %g Hz (it must be above 0)",
            header.Frequency);
    }
    // The sign is tested before the cast, which would turn a negative offset into a huge one. An
    // offset equal to the length is accepted and means a file with no frames.
    if (header.DataOffset < 0 || static_cast<uint64_t>(header.DataOffset) > fileLength) {
        return formatText(
            "Invalid DDT file header: the data offset %d lies outside the file (%.0f bytes)",
            header.DataOffset, static_cast<double>(fileLength));
    }
    return {};
}

DdtHeaderRead readDdtHeader(FileReader& file, const std::string& path, bool sharedOpen) {
    DdtHeaderRead result;
    if (!(sharedOpen ? file.openShared(path) : file.open(path))) {
        result.message = formatText(kCannotOpen, path.c_str());
        return result;
    }
    result.opened = true;
    result.length = file.length();
    if (result.length < kDdtHeaderSize) {
        result.message = kTooSmall;
    } else {
        std::array<uint8_t, kDdtHeaderSize> bytes{};
        if (file.read(bytes.data(), bytes.size()) < bytes.size()) {
            result.message = kCannotReadHeader;
        } else {
            // Set before the checks, so a caller can still look at the fields of a header that is
            // then refused.
            result.headerRead = true;
            result.header = DdtHeader::decode(bytes.data());
            result.message = ddtHeaderProblem(result.header, result.length);
        }
    }
    // The length and header already sit in the result, so they outlive the close.
    if (!result.ok()) file.close();
    return result;
}

}  // namespace kwx
