/*
 * Scales work done to a whole position and tells the host only on change; a total of zero sends
 * nothing.
 */
#include "operation_host.h"

#include <cmath>

namespace kwx {

bool ProgressReporter::update(double done, double total) {
    if (total <= 0) return false;
    const int position = static_cast<int>(std::floor(range_ * done / total));
    if (position == last_) return false;
    last_ = position;
    host_.setProgressPosition(position);
    return true;
}

}  // namespace kwx
