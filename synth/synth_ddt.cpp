/*
 * Writes a DDT file with made-up signals: the parameters are checked, the number of frames is
 * worked out, then the header and the frames are written in chunks. Samples of all channels are
 * interleaved frame by frame. The same parameters give the same noise, since it comes from one
 * generator started from the seed. A failed write drops the output and returns the message.
 */
#include "synth/synth_ddt.h"

#include "formats/byte_order.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kwx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kFramesPerChunk = 8192;

DdtHeader synthHeader(const SynthDdtParams& p) {
    DdtHeader h;
    h.Version = kDdtWrittenVersion;
    h.DataOffset = static_cast<int32_t>(kDdtHeaderSize);
    h.Frequency = p.frequency;
    h.ChannelCount = p.channels;
    h.Year = 2026;
    h.Month = 12;
    h.Day = 16;
    h.Hour = 9;
    h.PreAmpGain = 1000;
    const char comment[] = "Synthetic DDT file made by kwxutil-cli synth";
    // sizeof includes the closing NUL, so the text ends properly for readers that stop there; it
    // has to fit in the Comment field.
    std::memcpy(h.Comment.data(), comment, sizeof comment);
    h.BitsPerSample = 12;
    // Gains run 1, 2, 3, 4, 1 and so on. Channels beyond the size of the table get no entry.
    for (int32_t j = 0; j < std::min(p.channels, kDdtGainEntries); ++j) {
        h.ChannelGains[static_cast<size_t>(j)] = static_cast<uint8_t>(1 + j % 4);
    }
    return h;
}

}  // namespace

std::string writeSynthDdt(const SynthDdtParams& p) {
    // The floating-point tests are written as a negated range so that NaN, for which each
    // comparison is false, is refused as well.
    if (p.channels < 1 || p.channels > 4096 || !(p.frequency > 0 && p.frequency <= 1e7) ||
        !(p.seconds >= 0 && p.seconds <= 1e7) || !(p.sizeMb >= 0 && p.sizeMb <= 1e7)) {
        return "synthetic DDT parameters out of range";
    }
    const auto channels = static_cast<size_t>(p.channels);
    const uint64_t frameBytes = 2 * channels;
    uint64_t frames = static_cast<uint64_t>(p.seconds * p.frequency);
    if (p.sizeMb > 0) {
        const auto bytes = static_cast<uint64_t>(p.sizeMb * 1048576.0);
        // A size that leaves no room after the header gives 0 frames, and the file then holds the
        // header alone; the test also keeps the unsigned subtraction from wrapping.
        frames = bytes > kDdtHeaderSize ? (bytes - kDdtHeaderSize) / frameBytes : 0;
    }

    FileWriter out(1 << 20);
    if (!out.create(p.outputPath)) return "Cannot create '" + p.outputPath + "'";
    try {
        const auto header = synthHeader(p).encoded();
        out.write(header.data(), header.size());

        // Each channel is a sine of its own frequency, turned by a fixed rotation per
        // sample, plus cheap noise: fast enough for gigabyte benchmark files.
        std::vector<double> re(channels), im(channels, 0.0), stepRe(channels), stepIm(channels);
        for (size_t j = 0; j < channels; ++j) {
            re[j] = 800.0;
            // Frequencies are 4, 7, 10 Hz and so on up to 151 Hz for channel 49, then repeat.
            const double w = 2 * kPi * (4.0 + 3.0 * static_cast<double>(j % 50)) / p.frequency;
            stepRe[j] = std::cos(w);
            stepIm[j] = std::sin(w);
        }
        // Adding 1 keeps seed 0 from giving a zero state, on which the shifts below would yield
        // zero forever.
        uint64_t noise = p.seed * 0x9E3779B97F4A7C15ull + 1;
        std::vector<uint8_t> chunk(kFramesPerChunk * frameBytes);
        for (uint64_t done = 0; done < frames;) {
            const auto n = static_cast<size_t>(std::min<uint64_t>(kFramesPerChunk, frames - done));
            uint8_t* at = chunk.data();
            for (size_t t = 0; t < n; ++t) {
                for (size_t j = 0; j < channels; ++j, at += 2) {
                    // The new real part waits in r because the next line still needs the old one.
                    const double r = re[j] * stepRe[j] - im[j] * stepIm[j];
                    im[j] = re[j] * stepIm[j] + im[j] * stepRe[j];
                    re[j] = r;
                    noise ^= noise << 13;
                    noise ^= noise >> 7;
                    noise ^= noise << 17;
                    // The remainder less 60 lies between -60 and 60; on a sine of amplitude 800
                    // the sum stays well within int16, so no clamping is needed.
                    const long value = std::lround(r) + static_cast<long>(noise % 121) - 60;
                    storeI16(at, static_cast<int16_t>(value));
                }
            }
            out.write(chunk.data(), n * frameBytes);
            done += n;
        }
        // Closed inside the try, so a failure at this last step also abandons the file.
        out.close();
    } catch (const FileError& error) {
        out.abandon();
        return error.what();
    }
    return {};
}

}  // namespace kwx
