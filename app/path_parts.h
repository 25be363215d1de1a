#pragma once
// A file path split into drive and folder, name and extension, as the file
// choosers and the data-path rule need it. "/rec/day1/a.kwx" splits into
// "/rec/day1/", "a" and ".kwx"; on Windows "D:\rec\a.kwx" into "D:\rec\", "a", ".kwx".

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
