#pragma once
// An operation host for tests: remembers everything an operation reported.

#include "operations/operation_host.h"

#include <string>
#include <utility>
#include <vector>

namespace kwx::test {

class RecordingHost : public OperationHost {
public:
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> progressRanges;
    std::vector<int> progressPositions;
    std::vector<std::pair<std::vector<int>, bool>> controlChanges;
    std::vector<std::string> statusTexts;
    int pendingEventsDispatched = 0;
    // Cancel is requested once this many pending events were dispatched (-1: never).
    int cancelAfterDispatches = -1;

    void showMessage(const std::string& text) override { messages.push_back(text); }
    void setProgressRange(int low, int high) override { progressRanges.emplace_back(low, high); }
    void setProgressPosition(int position) override { progressPositions.push_back(position); }
    void setControlsEnabled(std::initializer_list<int> ids, bool enabled) override {
        controlChanges.emplace_back(std::vector<int>(ids), enabled);
    }
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void setWaitCursor(bool) override {}
    void dispatchPendingEvent() override { ++pendingEventsDispatched; }
    bool cancelRequested() override {
        return cancelAfterDispatches >= 0 && pendingEventsDispatched >= cancelAfterDispatches;
    }
};

}  // namespace kwx::test
