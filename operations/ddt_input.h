#pragma once
// Opening the DDT input of a split: the header read with its messages shown.

#include "formats/ddt_format.h"
#include "operations/run_events.h"

#include <optional>
#include <string>

namespace kwx {

class FileReader;

// Opens `path` into `input` and reads its header; on any failure shows the
// message (the three reading messages, the header checks, a system error) and
// returns nothing.
std::optional<DdtHeader> openDdtInput(FileReader& input, const std::string& path,
                                      RunEvents& host);

}  // namespace kwx
