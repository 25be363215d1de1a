/*
 * Generates a recording of continuous, spike and event blocks and writes it in time order. The
 * headers go out first with their counts still empty; then each window of ticks is filled with
 * blocks, sorted and written, while the counts and the largest timestamp are gathered. At the end
 * the file header is rewritten with those totals. One random generator feeds everything, so the
 * order of its calls is part of what a seed produces.
 */
#include "synth/synth_recording.h"

#include "formats/file_error.h"
#include "formats/file_writer.h"
#include "formats/kwx_block.h"
#include "formats/kwx_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kwx {
namespace {

constexpr double kWindowSeconds = 0.1;  // blocks are generated in windows of this length
constexpr double kPi = 3.14159265358979323846;

// Small, fast and the same on every platform.
class Random {
public:
    // Seed 0 gives state 1; a state of zero would stay zero through every shift.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // The upper 53 bits divided by 2 to the power 53, so the result can be 0 but never reaches 1
    // and each step is exact in a double.
    double uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    int32_t below(int32_t n) {
        // For n of zero or below the result is 0 and the generator does not advance.
        return n <= 0 ? 0 : static_cast<int32_t>(next() % static_cast<uint64_t>(n));
    }
    // Poisson count by inversion; fine for the small means used here.
    int poisson(double mean) {
        // Counts how many uniform numbers can be multiplied before the product falls to
        // exp(-mean). For a mean of 0.5 the limit is about 0.607: draws of 0.8, 0.9 and 0.7 give
        // 0.8, 0.72 and 0.504, so the count is 2. A mean of 0 always gives 0, and the cap of 1000
        // bounds the loop.
        const double limit = std::exp(-mean);
        int k = 0;
        double product = uniform();
        while (product > limit && k < 1000) {
            ++k;
            product *= uniform();
        }
        return k;
    }
    int16_t noise(int amplitude) {
        // Both ends are included: an amplitude of 60 draws from 121 values and gives -60 to 60.
        return static_cast<int16_t>(below(2 * amplitude + 1) - amplitude);
    }

private:
    uint64_t state_;
};

int16_t clampSample(double value) {
    // The clamp comes before the cast because converting a double outside the int16 range is
    // undefined behaviour.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

// A spike shape: a sharp trough followed by a slower rebound, scaled per unit.
std::vector<double> unitTemplate(int points, int channel, int unit) {
    std::vector<double> shape(static_cast<size_t>(points));
    // Units of one channel differ clearly in depth: on channel 1, unit 0 reaches about -607 and
    // unit 1 about -857.
    const double depth = -600.0 - 250.0 * unit - 7.0 * (channel % 11);
    const double troughAt = points * 0.3;
    for (int i = 0; i < points; ++i) {
        // With 32 points the trough is at 9.6 with width 2, and the rebound at 14.4 with width 4.
        // The lower bound of 1 keeps both widths usable for very short waveforms.
        const double x = (i - troughAt) / std::max(1.0, points / 16.0);
        const double rebound = (i - troughAt - points * 0.15) / std::max(1.0, points / 8.0);
        shape[static_cast<size_t>(i)] =
            depth * std::exp(-x * x) - 0.35 * depth * std::exp(-rebound * rebound);
    }
    return shape;
}

// A finished block waiting to be sorted, with its tick beside it as a plain number to sort by.
struct PendingBlock {
    KwxBlock block;
    int64_t ticks;
};

// Holds the state of one output file. run() is meant to be called once per object: the header
// counts, largest timestamp and sine phases carry on from window to window and are not reset.
class SynthWriter {
public:
    explicit SynthWriter(const SynthRecordingParams& p) : p_(p), random_(p.seed) {}

    std::string run();

private:
    void writeHeaders();
    void generateWindow(int64_t windowStart, int64_t windowTicks);
    void emit(KwxBlock& block);

    // A reference, so the parameters must outlive the writer.
    const SynthRecordingParams& p_;
    Random random_;
    FileWriter out_{1 << 20};
    KwxFileHeader header_;
    LargestTimestamp largest_;
    std::vector<std::vector<std::vector<double>>> templates_;  // [channel][unit]
    // The sine phase each slow channel has reached, kept here so that the wave runs on without a
    // jump between blocks and windows.
    std::vector<double> phase_;
    std::vector<PendingBlock> window_;
};

std::string SynthWriter::run() {
    // These limits protect later steps: channel numbers and sample counts are narrowed to int16,
    // and samples are stored in a block of bounded size. Slow channels are numbered from 0, hence
    // the + 1 in their limit. The negated ranges also refuse NaN.
    if (p_.tickRate <= 0 || p_.slowFrequency <= 0 || p_.pointsPerWaveform < 1 ||
        p_.pointsPerWaveform > kMaxBlockSamples || p_.spikeChannels < 0 ||
        p_.spikeChannels > kMaxSpikeChannel || p_.unitsPerChannel < 1 ||
        p_.unitsPerChannel > kCountedUnits || p_.eventChannels < 0 ||
        p_.eventChannels > kMaxEventChannel || p_.slowChannels < 0 ||
        p_.slowChannels > kMaxSlowChannel + 1 || !(p_.seconds >= 0 && p_.seconds <= 1e7) ||
        !(p_.sizeMb >= 0 && p_.sizeMb <= 1e7) || !(p_.spikeRateHz >= 0 && p_.spikeRateHz <= 1000) ||
        !(p_.eventRateHz >= 0 && p_.eventRateHz <= 1000)) {
        return "synthetic recording parameters out of range";
    }
    if (!out_.create(p_.outputPath)) return "Cannot create '" + p_.outputPath + "'";
    try {
        // Spike channels are numbered from 1, so an unused entry is built for 0 and the channel
        // number can serve as the index.
        for (int c = 0; c <= p_.spikeChannels; ++c) {
            templates_.emplace_back();
            for (int u = 0; u < p_.unitsPerChannel; ++u) {
                templates_.back().push_back(unitTemplate(p_.pointsPerWaveform, c, u));
            }
        }
        phase_.assign(static_cast<size_t>(p_.slowChannels), 0.0);
        writeHeaders();

        // 4000 ticks at a tick rate of 40000. Below 10 ticks per second the product truncates to
        // 0, and the minimum of 1 keeps the loop moving on.
        const auto windowTicks =
            std::max<int64_t>(1, static_cast<int64_t>(p_.tickRate * kWindowSeconds));
        const double targetBytes = p_.sizeMb * 1048576.0;
        const auto targetTicks = static_cast<int64_t>(p_.seconds * p_.tickRate);
        // A recording with no channels at all never grows: headers only.
        bool full = p_.spikeChannels == 0 && p_.slowChannels == 0 && p_.eventChannels == 0;
        for (int64_t start = 0; !full; start += windowTicks) {
            // The time limit counts only when no size is given. Windows are written whole: 0.25 s
            // at 40000 is 10000 ticks, so windows start at 0, 4000 and 8000 and the last reaches
            // to 12000.
            if (p_.sizeMb <= 0 && start >= targetTicks) break;
            generateWindow(start, windowTicks);
            for (auto& pending : window_) {
                // The end is worked out before writing, so no block carries the file past the
                // target. The first one that does not fit ends the recording, even if a smaller
                // one follows, which leaves no gap in time before the end.
                const uint64_t end =
                    out_.position() + kBlockHeaderSize + pending.block.sampleByteCount();
                if (p_.sizeMb > 0 && static_cast<double>(end) > targetBytes) {
                    full = true;
                    break;
                }
                emit(pending.block);
            }
        }
        // Must come after the last emit and before close, as only now are the counts and the
        // largest timestamp complete.
        rewriteFileHeader(out_, header_, largest_);
        out_.close();
    } catch (const FileError& error) {
        out_.abandon();
        return error.what();
    }
    return {};
}

// Sets up the file header and writes it, followed by the spike, event and slow channel headers in
// that order. The three counts tell a reader how many of each to expect, so they must match the
// loops below.
void SynthWriter::writeHeaders() {
    const char comment[] = "Synthetic recording made by kwxutil-cli synth";
    std::memcpy(header_.Comment.data(), comment, sizeof comment);
    header_.TickRate = p_.tickRate;
    header_.SpikeChannelCount = p_.spikeChannels;
    header_.EventChannelCount = p_.eventChannels;
    header_.SlowChannelCount = p_.slowChannels;
    header_.PointsPerWaveform = p_.pointsPerWaveform;
    header_.Year = 2026;
    header_.Month = 12;
    header_.Day = 16;
    header_.Hour = 9;
    header_.WaveformRate = p_.tickRate;
    header_.SlowSampleBits = 12;
    writeFileHeader(out_, header_);

    std::vector<uint8_t> record(kChannelHeaderSize, 0);
    for (int c = 1; c <= p_.spikeChannels; ++c) {
        // Adding 1000 and dropping the first digit pads to three places: channel 7 becomes 1007,
        // then "007", and the name is "sig007a".
        const std::string name = "sig" + std::to_string(1000 + c).substr(1) + "a";
        // The record is reused, so it is cleared to leave zeros after each name.
        std::fill(record.begin(), record.end(), 0);
        std::memcpy(record.data(), name.data(), name.size());
        out_.write(record.data(), record.size());
    }
    for (int e = 1; e <= p_.eventChannels; ++e) {
        KwxEventChannelHeader h;
        const std::string name = "Event" + std::to_string(e);
        std::memcpy(h.Name.data(), name.data(), name.size());
        h.Channel = e;
        uint8_t bytes[kEventChannelHeaderSize];
        h.encode(bytes);
        out_.write(bytes, sizeof bytes);
    }
    for (int s = 0; s < p_.slowChannels; ++s) {
        KwxSlowChannelHeader h;
        // Names count from 1 but the channel number is the position from 0, so "AD1" belongs to
        // blocks with Channel 0.
        const std::string name = "AD" + std::to_string(s + 1);
        std::memcpy(h.raw.data(), name.data(), name.size());
        h.DigitizingFrequency = p_.slowFrequency;
        h.Gain = 1 + s % 4;
        h.Enabled = 1;
        h.PreAmpGain = 1000;
        uint8_t bytes[kSlowChannelHeaderSize];
        h.encode(bytes);
        out_.write(bytes, sizeof bytes);
    }
}

// Fills window_ with the blocks that fall in windowStart up to windowStart + windowTicks,
// replacing those of the window before, and sorts them. Writing is left to run(), which may stop
// partway through.
void SynthWriter::generateWindow(int64_t windowStart, int64_t windowTicks) {
    window_.clear();
    const double seconds = static_cast<double>(windowTicks) / p_.tickRate;

    // Continuous data: every sample the stated rate gives in the window (the
    // sample index k falls at tick k x TickRate / rate), in blocks of at most
    // 512 samples, each stamped at the tick of its first sample.
    const auto sampleAt = [&](int64_t tick) {
        return static_cast<int64_t>(
            std::ceil(static_cast<double>(tick) * p_.slowFrequency / p_.tickRate));
    };
    const int64_t firstSample = sampleAt(windowStart);
    const int64_t endSample = sampleAt(windowStart + windowTicks);
    for (int64_t blockStart = firstSample; blockStart < endSample; blockStart += kMaxBlockSamples) {
        // The last block takes what is left: 1000 samples make one block of 512 and one of 488.
        const int samplesPerBlock =
            static_cast<int>(std::min<int64_t>(kMaxBlockSamples, endSample - blockStart));
        // Rounded up as well, so that the stamp is never before the window: sample 124 in the case
        // above falls at 4019.4 and is stamped 4020.
        const auto blockTick = static_cast<int64_t>(
            std::ceil(static_cast<double>(blockStart) * p_.tickRate / p_.slowFrequency));
        for (int s = 0; s < p_.slowChannels; ++s) {
            PendingBlock pending{};
            KwxBlockHeader& h = pending.block.header;
            h.Type = kContinuousBlock;
            h.Channel = static_cast<int16_t>(s);
            h.WaveformCount = 1;
            h.WordsPerWaveform = static_cast<int16_t>(samplesPerBlock);
            h.setTimestamp40(blockTick);
            pending.block.sampleCount = samplesPerBlock;
            // A reference into phase_, so that each step below is kept for this channel's next
            // block.
            double& phase = phase_[static_cast<size_t>(s)];
            for (int i = 0; i < samplesPerBlock; ++i) {
                phase += 2 * kPi * (4.0 + 3.0 * s) / p_.slowFrequency;
                const int16_t v = clampSample(800.0 * std::sin(phase) + random_.noise(60));
                // Stored low byte first. Going through uint16_t keeps the shift on a non-negative
                // value: -2 becomes 0xFFFE, stored as FE and FF.
                pending.block.sampleBytes[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v);
                pending.block.sampleBytes[2 * static_cast<size_t>(i) + 1] =
                    static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
            }
            pending.ticks = blockTick;
            window_.push_back(pending);
        }
    }

    // Spikes: Poisson trains, one template per unit plus noise.
    for (int c = 1; c <= p_.spikeChannels; ++c) {
        // The mean is the expected number in this window: 10 Hz over 0.1 s is 1.
        const int count = random_.poisson(p_.spikeRateHz * seconds);
        for (int k = 0; k < count; ++k) {
            PendingBlock pending{};
            const int unit = random_.below(p_.unitsPerChannel);
            // below() excludes its bound, so the spike stays inside the window. Spikes come in
            // random order here and may share a tick; the sort at the end puts them right.
            pending.ticks = windowStart + random_.below(static_cast<int32_t>(windowTicks));
            KwxBlockHeader& h = pending.block.header;
            h.Type = kSpikeBlock;
            h.Channel = static_cast<int16_t>(c);
            h.Unit = static_cast<int16_t>(unit);
            h.WaveformCount = 1;
            h.WordsPerWaveform = static_cast<int16_t>(p_.pointsPerWaveform);
            h.setTimestamp40(pending.ticks);
            pending.block.sampleCount = p_.pointsPerWaveform;
            const auto& shape = templates_[static_cast<size_t>(c)][static_cast<size_t>(unit)];
            for (int i = 0; i < p_.pointsPerWaveform; ++i) {
                // Noise is drawn afresh for every point, so two spikes of one unit differ while
                // their shape stays recognizable.
                const int16_t v = clampSample(shape[static_cast<size_t>(i)] + random_.noise(40));
                pending.block.sampleBytes[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v);
                pending.block.sampleBytes[2 * static_cast<size_t>(i) + 1] =
                    static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
            }
            window_.push_back(pending);
        }
    }

    // Event markers.
    for (int e = 1; e <= p_.eventChannels; ++e) {
        const int count = random_.poisson(p_.eventRateHz * seconds);
        for (int k = 0; k < count; ++k) {
            PendingBlock pending{};
            pending.ticks = windowStart + random_.below(static_cast<int32_t>(windowTicks));
            // No samples are set: an event block says only which channel was marked and when.
            pending.block.header.Type = kEventBlock;
            pending.block.header.Channel = static_cast<int16_t>(e);
            pending.block.header.setTimestamp40(pending.ticks);
            window_.push_back(pending);
        }
    }

    // Sorting each window is enough for the whole file, as windows follow one another in time. A
    // stable sort leaves blocks with equal ticks in the order made above: continuous, spikes,
    // events; so a seed gives the same file with any standard library.
    std::stable_sort(
        window_.begin(), window_.end(),
        [](const PendingBlock& a, const PendingBlock& b) { return a.ticks < b.ticks; });
}

// Called for each block that is really written, so blocks dropped at the size limit enter neither
// the counts nor the largest timestamp.
void SynthWriter::emit(KwxBlock& block) {
    largest_.see(block.header.timestamp());
    countBlock(header_, block.header, block.sampleCount);
    writeBlock(out_, block);
}

}  // namespace

std::string writeSynthRecording(const SynthRecordingParams& params) {
    // The writer lives only for this call, so its reference to params stays valid and each
    // recording starts from fresh state.
    return SynthWriter(params).run();
}

}  // namespace kwx
