#pragma once
// A file the readers cannot read, or that the block walk finds bad: raised
// in Python as kwxutil.ReadError with the message as it stands.

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

namespace kwx::python {

class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<path>: <problem>", the problem in the words the survey lists it with.
ReadFailure readFailureIn(const std::string& path, const std::string& problem);

// Maps ReadFailure to kwxutil.ReadError.
void registerReadFailures(pybind11::module_& module);

}  // namespace kwx::python
