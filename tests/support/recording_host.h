#pragma once
// An operation host for tests: records every call in order, and can ask for a
// cancel once a condition on what it has seen holds (checked when the
// operation polls cancelRequested()).

#include "operations/operation_host.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kwx::test {

class RecordingHost : public OperationHost {
public:
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, std::string>> notices;  // text, caption
    std::vector<std::string> statusTexts;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> ranges;
    // Each setControlsEnabled call: the ids and whether they were enabled.
    struct ControlChange {
        std::vector<int> ids;
        bool enabled;
        bool operator==(const ControlChange&) const = default;
    };
    std::vector<ControlChange> controlChanges;
    std::vector<bool> waitCursor;
    // Asks to stop once the operation has sent this many progress values (0: never).
    size_t cancelAfterPositions = 0;
    // Every call as a short line: "message ...", "status ...", "range 0 1000",
    // "position 5", "dispatch", "enable 1015", "disable 1006 1002 1005 1",
    // "wait on", "wait off".
    std::vector<std::string> log;
    std::map<int, bool> controlEnabled;
    int dispatches = 0;
    std::function<bool(const RecordingHost&)> cancelWhen;

    void showMessage(const std::string& text) override {
        messages.push_back(text);
        log.push_back("message " + text);
    }
    void showNotice(const std::string& text, const std::string& caption) override {
        notices.emplace_back(text, caption);
        log.push_back("notice " + text);
    }
    void setProgressRange(int low, int high) override {
        ranges.emplace_back(low, high);
        log.push_back("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void setProgressPosition(int position) override {
        positions.push_back(position);
        log.push_back("position " + std::to_string(position));
    }
    void setControlsEnabled(std::initializer_list<int> ids, bool enabled) override {
        controlChanges.push_back({std::vector<int>(ids), enabled});
        std::string line = enabled ? "enable" : "disable";
        for (const int id : ids) {
            controlEnabled[id] = enabled;
            line += ' ';
            line += std::to_string(id);
        }
        log.push_back(line);
    }
    void setStatusText(const std::string& text) override {
        statusTexts.push_back(text);
        log.push_back("status " + text);
        dispatchesAtStatus_[text] = dispatches;
    }
    void setWaitCursor(bool on) override {
        waitCursor.push_back(on);
        log.push_back(on ? "wait on" : "wait off");
    }
    void dispatchPendingEvent() override {
        ++dispatches;
        log.push_back("dispatch");
    }
    bool cancelRequested() override {
        if (!cancelled_ && cancelWhen && cancelWhen(*this)) cancelled_ = true;
        if (cancelAfterPositions > 0 && positions.size() >= cancelAfterPositions) cancelled_ = true;
        return cancelled_;
    }

    std::string lastStatus() const { return statusTexts.empty() ? "" : statusTexts.back(); }

    // True when every control the run touched ends as it was before the run and
    // the wait cursor, if it was shown, is off again: the dialog is idle. The
    // state before is taken from `before`, or else from the first change (a
    // control first enabled, like Cancel, was disabled before).
    bool endsIdle(std::map<int, bool> before = {}) const {
        for (const auto& change : controlChanges) {
            for (const int id : change.ids) before.emplace(id, !change.enabled);
        }
        for (const auto& [id, enabled] : before) {
            if (controlEnabled.at(id) != enabled) return false;
        }
        return waitCursor.empty() || !waitCursor.back();
    }
    // Dispatches since the status line last read `text` (-1 when it never did).
    int dispatchesSinceStatus(const std::string& text) const {
        const auto it = dispatchesAtStatus_.find(text);
        return it == dispatchesAtStatus_.end() ? -1 : dispatches - it->second;
    }

private:
    bool cancelled_ = false;
    std::map<std::string, int> dispatchesAtStatus_;
};

}  // namespace kwx::test
