#pragma once
// The first check of every run on a source file, before any output exists:
// the source is the kind of file the function reads, with its headers whole.
// A run refuses any other file with a message that names it and says what is
// wrong, so that no output is made from a file that is not one.

#include "operations/internal/outcome.h"
#include "operations/run_events.h"

#include <string>

namespace kwx {

class FileReader;

// A KWX source: its 7504-byte file header and the channel-header sections it
// announces are all there, and it does not look like a DDT or channel file.
// `cutShortFormat` ("...'%s'...") is the function's own message for a source
// that ends inside its headers; without one the message says it plainly. The
// reader is left at offset 0. Stopped or FileError after the error.
Outcome checkKwxSource(FileReader& source, const std::string& path, RunEvents& events,
                       const char* cutShortFormat = nullptr);
// The same, leaving a failed read (FileError) to the caller, for a run that
// names such a failure in its own words.
Outcome checkKwxSourceOrThrow(FileReader& source, const std::string& path, RunEvents& events,
                              const char* cutShortFormat = nullptr);

// Only the first half of that: refused when the bytes are plainly a DDT or
// channel file. For a function whose own steps name a KWX source cut short.
Outcome checkKwxSourceKind(FileReader& source, const std::string& path, RunEvents& events);

// A DDT source, looked at before its header is read: refused when its bytes
// are plainly a KWX recording or a channel file. A file that cannot be opened
// passes, for the reading of its header to name.
Outcome checkDdtSource(const std::string& path, RunEvents& events);

}  // namespace kwx
