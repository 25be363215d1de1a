#pragma once
// A read-only survey of a DDT file: its header, the quantities derived from
// it, and what is wrong with it.

#include "formats/ddt_format.h"
#include "operations/run_events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

struct DdtInfo {
    uint64_t fileLength = 0;
    bool headerRead = false;  // the 432 header bytes were there
    DdtHeader header;
    bool headerUsable = false;  // and the splits would accept them
    uint64_t frameCount = 0;
    double durationSeconds = 0.0;
    double sizeMb = 0.0;
    uint64_t trailingBytes = 0;  // after the last whole frame
    std::vector<std::string> problems;
};

// A short run (started, ended): Completed with what is wrong with the file in
// info.problems; Failed, after the error, when the file cannot be read at all.
RunResult readDdtInfo(const std::string& path, DdtInfo& info, RunEvents& events);

// False, after the error that says what the file looks like, when its bytes
// are plainly not a DDT file (a KWX recording, a channel file). For a face
// that reads a DDT header before the run, so that it says nothing about a
// file the run would refuse.
bool acceptsAsDdtSource(const std::string& path, RunEvents& events);

// True when the path names a DDT file by its extension (".ddt", any case).
bool hasDdtExtension(const std::string& path);
// True for ".kwx" and ".kwx0" (any case): a damaged file that names itself a KWX file.
bool hasKwxExtension(const std::string& path);

}  // namespace kwx
