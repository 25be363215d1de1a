#include "python/src/read_failure.h"

#include <cstring>

namespace kwx::python {

ReadFailure readFailureIn(const std::string& path, const std::string& problem) {
    return ReadFailure(path + ": " + problem);
}

void registerReadFailures(pybind11::module_& /*module*/) {
    pybind11::register_exception_translator([](std::exception_ptr thrown) {
        if (!thrown) return;
        auto raise = [](const char* message) {
            // The class lives in the pure-Python layer, imported on first use.
            pybind11::object readError =
                pybind11::module_::import("kwxutil._errors").attr("ReadError");
            // A path need not be UTF-8; its bytes then show as replacement characters.
            pybind11::object text =
                pybind11::reinterpret_steal<pybind11::object>(PyUnicode_DecodeUTF8(
                    message, static_cast<Py_ssize_t>(std::strlen(message)), "replace"));
            PyErr_SetObject(readError.ptr(), text.ptr());
        };
        try {
            std::rethrow_exception(thrown);
        } catch (const ReadFailure& failure) {
            raise(failure.what());
        }
    });
}

}  // namespace kwx::python
