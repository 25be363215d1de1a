/*
 * Cuts the path after its last separator and the file name at its last dot, so the three parts
 * joined give the path again.
 */
#include "formats/path_parts.h"

#include "formats/platform/path_separator.h"

namespace kwx {

PathParts splitPath(const std::string& path) {
    size_t nameStart = path.size();
    while (nameStart > 0 && !isPathSeparator(path[nameStart - 1])) --nameStart;
    const std::string fileName = path.substr(nameStart);
    // Searched in the file name only: a dot in a folder's name starts no extension.
    const size_t dot = fileName.find_last_of('.');
    PathParts parts;
    parts.driveAndFolder = path.substr(0, nameStart);
    parts.name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    parts.extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    return parts;
}

}  // namespace kwx
