#pragma once
// A file path split into drive and folder, name and extension: the one rule for
// the data path of the dialogs, the file choosers and the base output names
// derived from an input. "/rec/day1/a.kwx" splits into "/rec/day1/", "a" and
// ".kwx"; on Windows "D:\rec\a.kwx" into "D:\rec\", "a", ".kwx".

#include <string>

namespace kwx {

struct PathParts {
    std::string driveAndFolder;  // ends in a separator, or is empty
    std::string name;            // without the extension
    std::string extension;       // from the last '.' of the file name on, or empty
};

// Paths are UTF-8; the separators (formats/platform/path_separator.h) are ASCII.
PathParts splitPath(const std::string& path);

}  // namespace kwx
