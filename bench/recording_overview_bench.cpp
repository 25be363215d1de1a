// Reads a file as the desktop program's recording view does (info's survey
// with the picture drawn from its walk) and prints a line of what it found.
// Built and timed by bench/recording_view_bench.sh against kwxutil-cli info.
//   recording_overview_bench FILE

#include "operations/recording_overview.h"

#include <cstdio>

namespace {

class Quiet : public kwx::RunEvents {
public:
    void message(const kwx::RunMessage& m) override {
        std::fprintf(stderr, "%s\n", m.text.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: recording_overview_bench FILE\n");
        return 2;
    }
    kwx::RecordingOverview overview;
    Quiet events;
    if (kwx::readRecordingOverview(argv[1], overview, events) != kwx::RunResult::Completed) {
        return 1;
    }
    uint64_t spikes = 0;
    for (const auto& row : overview.spikeRows) spikes += row.total;
    std::printf("%llu blocks, %llu spike blocks in the picture, %d bins\n",
                static_cast<unsigned long long>(overview.recording.blockCount),
                static_cast<unsigned long long>(spikes), overview.binCount);
    return 0;
}
