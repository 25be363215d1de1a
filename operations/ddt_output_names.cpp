#include "operations/ddt_output_names.h"

#include "formats/path_parts.h"
#include "operations/internal/numbered_outputs.h"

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

std::string channelDdtName(const std::string& base, int64_t channel) {
    return channelDdtNames(base, channel).name(channel);
}

std::string intervalDdtName(const std::string& base, int64_t number) {
    return intervalDdtNames(base, number).name(number);
}

}  // namespace kwx
