#pragma once
// The path rule of formats/path_parts.h for the file choosers and the
// data-path rule, on QStrings.

#include <QString>

namespace kwx::app {

struct PathParts {
    QString driveAndFolder;  // ends in a separator, or is empty
    QString name;            // without the extension
    QString extension;       // from the last '.' of the file name on, or empty
};

PathParts splitPath(const QString& path);

// The drive and folder of a file path: the path without its file name.
inline QString driveAndFolderOf(const QString& path) { return splitPath(path).driveAndFolder; }

}  // namespace kwx::app
