#pragma once
// The buttons of the two DDT splitting dialogs (133 and 134) that a run
// switches: while it copies, only Cancel is enabled, so that the one event a
// run dispatches between chunks can be a Cancel click and nothing else.

#include "app/dialog_run_events.h"

namespace kwx::app::ddt_split_buttons {

constexpr int kRunButton = 1006;
constexpr int kBrowseButton = 1002;
constexpr int kCloseButton = 1;
constexpr int kCancelButton = 1015;

inline void showBusy(DialogRunEvents& events) {
    events.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, false);
    events.setControlsEnabled({kCancelButton}, true);
}

// Also the state in which the dialogs open.
inline void showIdle(DialogRunEvents& events) {
    events.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, true);
    events.setControlsEnabled({kCancelButton}, false);
}

// A split shows the wait cursor for the whole run and is busy while it copies.
inline RunReactions splitReactions(DialogRunEvents& events) {
    return {[&events] { events.setWaitCursor(true); },
            [&events](RunPoint point) {
                if (point == RunPoint::CopyingBegins) showBusy(events);
                if (point == RunPoint::CopyingEnds) showIdle(events);
            },
            [&events](RunResult) { events.setWaitCursor(false); }};
}

}  // namespace kwx::app::ddt_split_buttons
