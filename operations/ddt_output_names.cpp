/*
 * Derives base output names from an input path or typed text; an empty text becomes nullopt, which
 * makes baseNameForRun fall back to the input path plus "0".
 */
#include "operations/ddt_output_names.h"

#include "formats/path_parts.h"

namespace kwx {

NamesFromInput namesFromInput(const std::string& inputPath) {
    const PathParts parts = splitPath(inputPath);
    return {parts.driveAndFolder, parts.driveAndFolder + parts.name};
}

std::optional<std::string> typedBaseName(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::string baseNameForRun(const std::string& inputPath,
                           const std::optional<std::string>& baseOutputName) {
    return baseOutputName ? *baseOutputName : inputPath + "0";
}

}  // namespace kwx
