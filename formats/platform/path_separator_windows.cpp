/*
 * Accepts the colon besides both slashes, so a drive without a slash still ends the folder part.
 */
#include "formats/platform/path_separator.h"

namespace kwx {

bool isPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace kwx
