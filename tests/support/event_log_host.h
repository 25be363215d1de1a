#pragma once
// An operation host for tests that writes down everything an operation asks of
// it, and can play a user who clicks Cancel while a run is going on.

#include "operations/operation_host.h"

#include <map>
#include <string>
#include <vector>

namespace kwx::test {

class EventLogHost : public OperationHost {
public:
    struct ControlChange {
        std::vector<int> ids;
        bool enabled;
    };

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setProgressRange(int low, int high) override {
        rangeLow = low;
        rangeHigh = high;
    }
    void setProgressPosition(int position) override { positions.push_back(position); }
    void setControlsEnabled(std::initializer_list<int> ids, bool on) override {
        controlChanges.push_back({std::vector<int>(ids), on});
        for (int id : ids) enabled[id] = on;
    }
    void setStatusText(const std::string&) override {}
    void setWaitCursor(bool on) override {
        waitCursor = on;
        if (on) ++waitCursorShown;
    }
    // A Cancel click is pending from the cancelOnDispatch-th dispatch on.
    void dispatchPendingEvent() override {
        ++dispatches;
        if (cancelOnDispatch > 0 && dispatches >= cancelOnDispatch) cancelClicked = true;
    }
    bool cancelRequested() override { return cancelClicked; }

    bool isEnabled(int id) const {
        const auto it = enabled.find(id);
        return it != enabled.end() && it->second;
    }
    int lastPosition() const { return positions.empty() ? -1 : positions.back(); }

    std::vector<std::string> messages;
    int rangeLow = 0;
    int rangeHigh = 0;
    std::vector<int> positions;
    std::vector<ControlChange> controlChanges;
    std::map<int, bool> enabled;
    bool waitCursor = false;
    int waitCursorShown = 0;
    int dispatches = 0;
    int cancelOnDispatch = 0;  // 0: never
    bool cancelClicked = false;
};

}  // namespace kwx::test
