#pragma once
// The buttons of the two DDT splitting dialogs (133 and 134) that a run
// switches: while it copies, only Cancel is enabled, so that the one event a
// run dispatches between chunks can be a Cancel click and nothing else.

#include "operations/operation_host.h"

namespace kwx::ddt_split_controls {

constexpr int kRunButton = 1006;
constexpr int kBrowseButton = 1002;
constexpr int kCloseButton = 1;
constexpr int kCancelButton = 1015;

inline void showBusy(OperationHost& host) {
    host.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, false);
    host.setControlsEnabled({kCancelButton}, true);
}

// Also the state in which the dialogs open.
inline void showIdle(OperationHost& host) {
    host.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, true);
    host.setControlsEnabled({kCancelButton}, false);
}

}  // namespace kwx::ddt_split_controls
