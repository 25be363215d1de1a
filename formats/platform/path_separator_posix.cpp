#include "formats/platform/path_separator.h"

namespace kwx {

// A backslash is an ordinary character of a file name here.
bool isPathSeparator(char c) { return c == '/'; }

}  // namespace kwx
