#include "app/display_detection.h"

#include <QtGlobal>

namespace kwx::app {

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;  // Windows and macOS always have their desktop
#endif
}

}  // namespace kwx::app
