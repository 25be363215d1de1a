#pragma once
// Run events for tests: records every event in order, and can play a user who
// asks to stop once a condition on what it has seen holds (checked when the
// run polls cancelRequested()) or who clicks Cancel from a given dispatch on.

#include "operations/run_events.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kwx::test {

class RecordingHost : public RunEvents {
public:
    // Messages without a caption of their own, whatever their severity.
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, std::string>> notices;  // text, caption: those with one
    std::vector<RunMessage> received;                          // every message, in order
    std::vector<std::string> statusTexts;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> ranges;
    // The moments the run reached, in order.
    std::vector<RunPoint> points;
    int startedRuns = 0;
    int endedRuns = 0;
    // Between started and ended (where a dialog shows the wait cursor).
    bool running = false;
    // Asks to stop once the run has sent this many progress values (0: never).
    size_t cancelAfterPositions = 0;
    // A Cancel click is pending from the cancelOnDispatch-th dispatch on (0: never).
    int cancelOnDispatch = 0;
    // Every event as a short line: "started", "ended", "message ...",
    // "status ...", "range 0 1000", "position 5", "dispatch", and the points
    // as "copying begins", "copying ends", "cancel possible", "cancel over".
    std::vector<std::string> log;
    int dispatches = 0;
    std::function<bool(const RecordingHost&)> cancelWhen;

    void started() override {
        ++startedRuns;
        running = true;
        log.push_back("started");
    }
    void ended(RunResult) override {
        ++endedRuns;
        running = false;
        log.push_back("ended");
    }
    void reached(RunPoint point) override {
        points.push_back(point);
        log.push_back(pointName(point));
    }
    void message(const RunMessage& message) override {
        received.push_back(message);
        if (message.caption.empty()) {
            messages.push_back(message.text);
            log.push_back("message " + message.text);
        } else {
            notices.emplace_back(message.text, message.caption);
            log.push_back("notice " + message.text);
        }
    }
    void progressRange(int low, int high) override {
        ranges.emplace_back(low, high);
        log.push_back("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void progress(int position) override {
        positions.push_back(position);
        log.push_back("position " + std::to_string(position));
    }
    void status(const std::string& text) override {
        statusTexts.push_back(text);
        log.push_back("status " + text);
        dispatchesAtStatus_[text] = dispatches;
    }
    void dispatchPending() override {
        ++dispatches;
        log.push_back("dispatch");
        if (cancelOnDispatch > 0 && dispatches >= cancelOnDispatch) cancelled_ = true;
    }
    bool cancelRequested() override {
        if (!cancelled_ && cancelWhen && cancelWhen(*this)) cancelled_ = true;
        if (cancelAfterPositions > 0 && positions.size() >= cancelAfterPositions) cancelled_ = true;
        return cancelled_;
    }

    static std::string pointName(RunPoint point) {
        switch (point) {
            case RunPoint::CopyingBegins: return "copying begins";
            case RunPoint::CopyingEnds: return "copying ends";
            case RunPoint::CancelPossible: return "cancel possible";
            case RunPoint::CancelOver: return "cancel over";
        }
        return "?";
    }

    // The texts of the messages of one severity, in order.
    std::vector<std::string> texts(Severity severity) const {
        std::vector<std::string> found;
        for (const RunMessage& m : received) {
            if (m.severity == severity) found.push_back(m.text);
        }
        return found;
    }

    std::string lastStatus() const { return statusTexts.empty() ? "" : statusTexts.back(); }
    int lastPosition() const { return positions.empty() ? -1 : positions.back(); }
    bool reachedPoint(RunPoint point) const {
        for (const RunPoint p : points) {
            if (p == point) return true;
        }
        return false;
    }
    // True while the last CopyingBegins has no CopyingEnds after it.
    bool copying() const {
        return openedAndNotClosed(RunPoint::CopyingBegins, RunPoint::CopyingEnds);
    }

    // True when the run ended once for every start, and every CopyingBegins
    // and CancelPossible was followed by its CopyingEnds and CancelOver: a face
    // that maps these to its controls and cursor ends idle.
    bool endsIdle() const {
        return startedRuns == endedRuns && !copying() &&
               !openedAndNotClosed(RunPoint::CancelPossible, RunPoint::CancelOver);
    }
    // Dispatches since the status line last read `text` (-1 when it never did).
    int dispatchesSinceStatus(const std::string& text) const {
        const auto it = dispatchesAtStatus_.find(text);
        return it == dispatchesAtStatus_.end() ? -1 : dispatches - it->second;
    }

private:
    bool openedAndNotClosed(RunPoint open, RunPoint close) const {
        bool isOpen = false;
        for (const RunPoint p : points) {
            if (p == open) isOpen = true;
            if (p == close) isOpen = false;
        }
        return isOpen;
    }

    bool cancelled_ = false;
    std::map<std::string, int> dispatchesAtStatus_;
};

}  // namespace kwx::test
