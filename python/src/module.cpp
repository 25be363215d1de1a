// The compiled half of the Python package; kwxutil/__init__.py is the other.

#include "python/src/bindings.h"

PYBIND11_MODULE(_kwxutil, module) {
    module.doc() = "KWX recordings and DDT files: the compiled core of the kwxutil package.";
    kwx::python::bindReading(module);
    kwx::python::bindFunctions(module);
}
