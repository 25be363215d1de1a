#pragma once
// The ring in which the extraction assembles sample frames: each channel
// delivers its samples at its own pace, and a frame leaves the ring once every
// channel has filled its column in it. Samples are kept as the two bytes they
// have on disk, so a run of complete frames is already DDT output.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kwx {

class FrameRing {
public:
    FrameRing(uint64_t frames, int channels)
        : frames_(frames),
          frameBytes_(2 * static_cast<size_t>(channels)),
          received_(static_cast<size_t>(channels), 0),
          // Not cleared: a row is read only once every column of it was written,
          // so a short recording touches only the rows it fills.
          bytes_(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(frames) *
                                                           frameBytes_)) {}

    int channels() const { return static_cast<int>(received_.size()); }
    uint64_t received(int channel) const { return received_[static_cast<size_t>(channel)]; }
    uint64_t framesTaken() const { return taken_; }

    // True when `count` more samples of the channel would overwrite a frame
    // that has not been taken out yet.
    bool wouldOverflow(int channel, uint64_t count) const {
        return received(channel) + count - taken_ > frames_;
    }

    // Appends `count` little-endian samples to the channel's column.
    void store(int channel, const uint8_t* samples, uint64_t count) {
        uint64_t& next = received_[static_cast<size_t>(channel)];
        uint8_t* column = bytes_.get() + 2 * static_cast<size_t>(channel);
        uint64_t row = next % frames_;
        for (uint64_t i = 0; i < count; ++i) {
            std::memcpy(column + static_cast<size_t>(row) * frameBytes_, samples + 2 * i, 2);
            if (++row == frames_) row = 0;
        }
        next += count;
    }

    // Hands every complete frame not yet taken to `write(bytes, byteCount)`, in
    // at most two contiguous runs, and marks them taken. Returns the frame count.
    template <typename Write>
    uint64_t takeCompleteFrames(Write&& write) {
        if (received_.empty()) return 0;
        uint64_t complete = *std::min_element(received_.begin(), received_.end()) - taken_;
        const uint64_t count = complete;
        while (complete > 0) {
            const uint64_t row = taken_ % frames_;
            const uint64_t run = std::min(complete, frames_ - row);
            write(bytes_.get() + static_cast<size_t>(row) * frameBytes_,
                  static_cast<size_t>(run) * frameBytes_);
            taken_ += run;
            complete -= run;
        }
        return count;
    }

private:
    uint64_t frames_;
    size_t frameBytes_;
    std::vector<uint64_t> received_;
    uint64_t taken_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace kwx
