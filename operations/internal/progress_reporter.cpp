#include "operations/internal/progress_reporter.h"

#include <cmath>

namespace kwx {

bool ProgressReporter::evaluate(double done, double total) {
    if (total <= 0) return false;
    const int position = static_cast<int>(std::floor(range_ * done / total));
    // Below this, range x done / total stays under position + 1 even after
    // rounding; from `done` up it cannot fall below position.
    skipTotal_ = total;
    skipFrom_ = done;
    skipBelow_ = (position + 1.0) * total / range_ * (1.0 - 1e-12);
    skipValue_ = position;
    if (position == last_) return false;
    last_ = position;
    if (dispatch_ == Dispatch::BeforeEachValue) events_.dispatchPending();
    events_.progress(position);
    return true;
}

}  // namespace kwx
