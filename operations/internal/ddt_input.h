#pragma once
// Opening the DDT input of a split: the header read with its messages shown.

#include "formats/ddt_format.h"
#include "operations/internal/outcome.h"
#include "operations/run_events.h"

#include <string>

namespace kwx {

class FileReader;

// Opens `path` into `input` and reads its header into `header`; on any
// failure sends the error (the three reading messages, the header checks, a
// system error) and gives Stopped or FileError.
Outcome openDdtInput(FileReader& input, const std::string& path, DdtHeader& header,
                     RunEvents& host);

}  // namespace kwx
