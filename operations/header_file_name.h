#pragma once
// How the channel-files function names its header file (.kwx0) and the base
// of its channel files "<base>001" to "<base>128" (internal/numbered_outputs.h).

#include <string>

namespace kwx {

struct HeaderFileNames {
    std::string headerPath;  // the header file, after the extension rule
    std::string baseName;    // headerPath without its last character
};

// Unless the path already ends in ".kwx0" (any case), an extension after the
// last path separator ('\' or '/') is replaced by ".kwx0"; a path without one
// is left as it is. The base name drops the last character, so D:\rec\a.kwx0
// gives D:\rec\a.kwx and its channel 7 goes to D:\rec\a.kwx007.
HeaderFileNames applyHeaderNameRule(const std::string& headerPath);

// The header path a run uses: the one given, or the input path followed by
// "0" when none is given, after the rule above.
HeaderFileNames headerFileNamesFor(const std::string& inputPath, const std::string& headerPath);

}  // namespace kwx
