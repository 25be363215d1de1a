/*
 * Converts the path to UTF-8, lets the core's splitPath() cut it, and turns the three parts back
 * into QStrings.
 */
#include "app/path_parts.h"

#include "app/native_path.h"
#include "formats/path_parts.h"

namespace kwx::app {

PathParts splitPath(const QString& path) {
    const kwx::PathParts parts = kwx::splitPath(nativePath(path));
    return {fromNativePath(parts.driveAndFolder), fromNativePath(parts.name),
            fromNativePath(parts.extension)};
}

}  // namespace kwx::app
