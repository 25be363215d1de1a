#pragma once
// What a run tells Python, while the run works without the GIL: errors and
// notices are kept and given to Python once the run is over (an exception, a
// warning each); the progress goes to a Python callable, and Ctrl-C or an
// exception of that callable cancels the run. The GIL is taken only for those
// calls, and only now and then, so that a second Python thread is not slowed.

#include "operations/run_events.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kwx::python {

class PythonRunEvents : public RunEvents {
public:
    // `progress`: None, or a callable (fraction 0..1, status text).
    explicit PythonRunEvents(pybind11::object progress);
    ~PythonRunEvents() override;

    void reached(RunPoint point) override;
    void message(const RunMessage& message) override;
    void progressRange(int low, int high) override;
    void progress(int position) override;
    void status(const std::string& text) override;
    bool cancelRequested() override;

    // With the GIL held, after the run: warns each notice, then raises what
    // ended the run (the callable's exception, KeyboardInterrupt, or an Error
    // subclass with the run's messages); returns at a normal end.
    void finish(RunResult result);

    // Raises the refusal a check made before the run (RefusedError).
    [[noreturn]] static void refuse(const std::string& text);

private:
    void callProgress(bool always);
    // Takes the GIL; keeps the Python exception that cancels the run.
    void pollPython();
    void keepPythonError();

    pybind11::object progress_;
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int shownPosition_ = -1;
    std::string status_;
    bool copying_ = false;  // CopyingBegins came: an error may be one of reading or writing
    std::vector<RunMessage> notices_;
    std::vector<std::string> errors_;
    bool errorsBeforeCopying_ = false;
    bool cancel_ = false;
    std::optional<pybind11::error_already_set> pythonError_;
    std::chrono::steady_clock::time_point lastPoll_{};
};

}  // namespace kwx::python
