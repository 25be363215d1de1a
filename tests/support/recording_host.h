#pragma once
// An operation host for tests that records every call, in order.

#include "operations/operation_host.h"

#include <string>
#include <vector>

namespace kwx::test {

class RecordingHost : public OperationHost {
public:
    struct ControlChange {
        std::vector<int> ids;
        bool enabled;
        bool operator==(const ControlChange&) const = default;
    };

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setProgressRange(int low, int high) override { ranges.push_back({low, high}); }
    void setProgressPosition(int position) override { positions.push_back(position); }
    void setControlsEnabled(std::initializer_list<int> ids, bool enabled) override {
        controlChanges.push_back({std::vector<int>(ids), enabled});
    }
    void setStatusText(const std::string&) override {}
    void setWaitCursor(bool on) override { waitCursor.push_back(on); }
    void dispatchPendingEvent() override {}
    // Asks to stop once the operation has sent this many progress values.
    bool cancelRequested() override {
        return cancelAfterPositions > 0 && positions.size() >= cancelAfterPositions;
    }

    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
    std::vector<ControlChange> controlChanges;
    std::vector<bool> waitCursor;
    size_t cancelAfterPositions = 0;
};

}  // namespace kwx::test
