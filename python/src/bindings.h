#pragma once
// The parts of the compiled module _kwxutil, each adding its names to it.

#include <pybind11/pybind11.h>

namespace kwx::python {

// open() and open_ddt(): headers and records into numpy arrays.
void bindReading(pybind11::module_& module);
// save_subset(), merge(), ... : the functions of the program, run on paths.
void bindFunctions(pybind11::module_& module);

}  // namespace kwx::python
