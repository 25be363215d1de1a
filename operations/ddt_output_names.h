#pragma once
// How the DDT splitting functions name their outputs, and the names the
// dialogs (and the command line) derive from a chosen input file.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

// What choosing an input with "Browse..." (or pressing Reset) sets: the data
// path is the file's drive and folder with its trailing separator, the base
// output name that folder followed by the file name without its extension (the
// part from the name's last '.'). Both are empty for an empty path.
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

// "%s_ch%03d.ddt": channel 7 gives <base>_ch007.ddt, channel 1000 <base>_ch1000.ddt.
std::string channelFileName(const std::string& base, int64_t channel);
// "%s_%03d.ddt": file 1 gives <base>_001.ddt.
std::string intervalFileName(const std::string& base, int64_t fileNumber);

}  // namespace kwx
