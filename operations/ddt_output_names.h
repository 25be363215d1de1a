#pragma once
// The base output name of the DDT splits (and unmerge): the names the dialogs
// and the command line derive from a chosen input file, and the base a run
// uses (the numbered names are built from it in internal/numbered_outputs.h).

#include <optional>
#include <string>

namespace kwx {

// What choosing an input with "Browse..." (or pressing Reset) sets: the data
// path is the file's drive and folder with its trailing separator, the base
// output name that folder followed by the file name without its extension (the
// part from the name's last '.'), split by the rule of formats/path_parts.h.
// Both are empty for an empty path.
struct NamesFromInput {
    std::string dataPath;
    std::string baseOutputName;
};
NamesFromInput namesFromInput(const std::string& inputPath);

// A base output name as typed in a field: an empty text gives none.
std::optional<std::string> typedBaseName(const std::string& text);

// The base a run uses: the one given, or without one the input path followed
// by "0" (C:\data\rec.ddt gives C:\data\rec.ddt0).
std::string baseNameForRun(const std::string& inputPath,
                           const std::optional<std::string>& baseOutputName);

}  // namespace kwx
