// Reading recordings and DDT files into numpy arrays.

#include "python/src/bindings.h"

namespace kwx::python {

void bindReading(pybind11::module_& /*module*/) {}

}  // namespace kwx::python
