#pragma once
// Whether the program may show windows. Without a display (neither DISPLAY nor
// WAYLAND_DISPLAY set, and no Qt platform chosen through QT_QPA_PLATFORM; an
// empty variable counts as unset) it creates no window at all: the batch runs
// under a QCoreApplication and every message goes to standard error.

namespace kwx::app {

bool displayAvailable();

}  // namespace kwx::app
