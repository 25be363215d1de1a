// The program's functions, run from Python on paths.

#include "python/src/bindings.h"

namespace kwx::python {

void bindFunctions(pybind11::module_& /*module*/) {}

}  // namespace kwx::python
