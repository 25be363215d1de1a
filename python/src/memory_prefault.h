#pragma once
// Has the system map memory before a walk writes it.

#include <cstddef>

namespace kwx::python {

// Maps the pages of [data, data + bytes) that are not mapped yet, in one
// request where the system takes one (Linux 5.14 and later), rather than one
// page fault per 4 KiB as the walk first writes them: in a virtual machine a
// page fault costs more than filling the page. Advice only; does nothing where
// it is not offered or refused.
void prefaultForWriting(void* data, size_t bytes);

}  // namespace kwx::python
