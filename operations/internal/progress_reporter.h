#pragma once
// Progress as a position in a range, sent only when it moves.

#include "operations/run_events.h"

#include <cmath>
#include <cstdint>

namespace kwx {

// Sends a progress value only when it differs from the last one sent.
class ProgressReporter {
public:
    // Whether the pending user events are handled just before each new value
    // is sent (how Cancel gets through to a run that lets them through nowhere else).
    enum class Dispatch { No, BeforeEachValue };

    ProgressReporter(RunEvents& events, int range, Dispatch dispatch = Dispatch::No)
        : events_(events), range_(range), dispatch_(dispatch) {}

    // Position = floor(range x done / total), computed in floating point.
    // Returns true when a new value was sent.
    bool update(double done, double total) {
        if (total == skipTotal_ && done >= skipFrom_ && done < skipBelow_ && last_ == skipValue_) {
            return false;
        }
        return evaluate(done, total);
    }
    void restart() { last_ = 0; }

    // For a walk that compares positions instead of calling update() for
    // every block: below the position returned, update(position, total)
    // would neither send nor change anything (0: call it now).
    uint64_t quietBelow(double total) const {
        if (total != skipTotal_ || last_ != skipValue_) return 0;
        return static_cast<uint64_t>(std::ceil(skipBelow_));
    }

private:
    bool evaluate(double done, double total);

    RunEvents& events_;
    int range_;
    Dispatch dispatch_;
    int last_ = 0;
    // Operations call update() once per block: between two evaluations the
    // position cannot change while `done` stays within [skipFrom_, skipBelow_).
    double skipTotal_ = -1.0;
    double skipFrom_ = 0.0;
    double skipBelow_ = 0.0;
    int skipValue_ = 0;
};

}  // namespace kwx
