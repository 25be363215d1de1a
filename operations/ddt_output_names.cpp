#include "operations/ddt_output_names.h"

namespace kwx {

NamesFromInput namesFromInput(const std::string& inputPath) {
    // Both separators split a path, so that drive-letter paths split as on Windows.
    size_t nameStart = 0;
    const size_t separator = inputPath.find_last_of("/\\");
    if (separator != std::string::npos) {
        nameStart = separator + 1;
    } else if (inputPath.size() >= 2 && inputPath[1] == ':') {
        nameStart = 2;  // "C:rec.ddt"
    }
    const std::string folder = inputPath.substr(0, nameStart);
    std::string name = inputPath.substr(nameStart);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return {folder, folder + name};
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
