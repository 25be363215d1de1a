#include "python/src/python_run_events.h"

#include <algorithm>

namespace py = pybind11;

namespace kwx::python {
namespace {

// How often a run looks at Python for Ctrl-C: often enough to feel at once,
// seldom enough that the GIL is not fought over.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Which exception a failed run raises. Before the outputs exist every error is
// a refusal. Once copying began, a failure of the system to write or read a
// file (the file layer's "Cannot write file ...", "Error reading file ...")
// is a WriteError or a ReadError, and any other error is a refusal the run
// made on the way (a merged file that does not fit the others).
const char* errorKind(const std::string& text, bool beforeCopying) {
    if (beforeCopying) return "RefusedError";
    static const char* const writing[] = {"Cannot write", "Cannot sync", "Cannot truncate",
                                          "Cannot rename", "There is not enough disk space"};
    static const char* const reading[] = {"Cannot read", "Cannot stat", "Error reading",
                                          "File reading error", "Invalid timestamp"};
    for (const char* start : writing) {
        if (text.rfind(start, 0) == 0) return "WriteError";
    }
    for (const char* start : reading) {
        if (text.rfind(start, 0) == 0) return "ReadError";
    }
    return "RefusedError";
}

py::object errorClass(const char* name) {
    return py::module_::import("kwxutil._errors").attr(name);
}

}  // namespace

PythonRunEvents::PythonRunEvents(py::object progress) : progress_(std::move(progress)) {}

PythonRunEvents::~PythonRunEvents() {
    // The Python objects are let go with the GIL, whoever destroys the events.
    py::gil_scoped_acquire gil;
    progress_ = py::object();
    pythonError_.reset();
}

void PythonRunEvents::reached(RunPoint point) {
    if (point == RunPoint::CopyingBegins) copying_ = true;
}

void PythonRunEvents::message(const RunMessage& message) {
    if (message.severity == Severity::Notice) {
        notices_.push_back(message);
        return;
    }
    if (errors_.empty()) errorsBeforeCopying_ = !copying_;
    errors_.push_back(message.text);
}

void PythonRunEvents::progressRange(int low, int high) {
    low_ = low;
    high_ = high;
}

void PythonRunEvents::progress(int position) {
    position_ = position;
    callProgress(false);
}

void PythonRunEvents::status(const std::string& text) {
    if (text == status_) return;
    status_ = text;
    callProgress(true);
}

bool PythonRunEvents::cancelRequested() {
    if (cancel_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll_ >= kPollInterval) {
        lastPoll_ = now;
        pollPython();
    }
    return cancel_;
}

void PythonRunEvents::callProgress(bool always) {
    if (cancel_ || progress_.is_none()) return;
    // The runs set their progress back to the start when they are over (a
    // dialog's bar empties); the callable sees a pass start again only when
    // the progress then moves on.
    if (position_ == low_ && shownPosition_ > low_) return;
    if (!always && position_ == shownPosition_) return;
    shownPosition_ = position_;
    const int span = high_ > low_ ? high_ - low_ : 1;
    const double fraction = std::clamp(static_cast<double>(position_ - low_) / span, 0.0, 1.0);
    py::gil_scoped_acquire gil;
    try {
        progress_(fraction, status_);
    } catch (py::error_already_set& error) {
        pythonError_.emplace(std::move(error));
        cancel_ = true;
    }
}

void PythonRunEvents::pollPython() {
    py::gil_scoped_acquire gil;
    // Python runs its signal handlers here: Ctrl-C raises KeyboardInterrupt.
    if (PyErr_CheckSignals() != 0) keepPythonError();
}

void PythonRunEvents::keepPythonError() {
    pythonError_.emplace();  // takes the error set now
    cancel_ = true;
}

void PythonRunEvents::finish(RunResult result) {
    for (const RunMessage& notice : notices_) {
        const py::object category = py::module_::import("kwxutil._functions").attr("RunWarning");
        // stacklevel 2: the warning names the line that called the function.
        if (PyErr_WarnEx(category.ptr(), notice.text.c_str(), 2) != 0)
            throw py::error_already_set();
    }
    if (pythonError_) {
        py::error_already_set error = std::move(*pythonError_);
        pythonError_.reset();
        throw error;
    }
    if (result == RunResult::Completed) return;
    if (result == RunResult::Cancelled) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    std::string text;
    for (const std::string& error : errors_) text += (text.empty() ? "" : "\n") + error;
    const char* kind = errorKind(errors_.empty() ? std::string() : errors_.front(),
                                 errorsBeforeCopying_ || errors_.empty());
    PyErr_SetObject(errorClass(kind).ptr(), py::str(text).ptr());
    throw py::error_already_set();
}

void PythonRunEvents::refuse(const std::string& text) {
    PyErr_SetObject(errorClass("RefusedError").ptr(), py::str(text).ptr());
    throw py::error_already_set();
}

}  // namespace kwx::python
