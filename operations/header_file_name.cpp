/*
 * Derives the header file's name and the base of the numbered channel files from one path: the
 * extension is settled first, and the base is then cut from the result.
 */
#include "operations/header_file_name.h"

#include <algorithm>
#include <cctype>

namespace kwx {
namespace {

constexpr const char* kHeaderExtension = ".kwx0";

bool endsWithHeaderExtension(const std::string& path) {
    const std::string extension = ".KWX0";
    if (path.size() < extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), path.end() - 5, [](char e, char c) {
        return e == static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
}

}  // namespace

HeaderFileNames applyHeaderNameRule(const std::string& headerPath) {
    HeaderFileNames names{headerPath, {}};
    if (!endsWithHeaderExtension(headerPath)) {
        const size_t separator = headerPath.find_last_of("\\/");
        const size_t dot = headerPath.rfind('.');
        // A dot in a folder name is no extension: /rec.1/a stays as it is.
        const bool dotInName =
            dot != std::string::npos && (separator == std::string::npos || dot > separator);
        if (dotInName) names.headerPath = headerPath.substr(0, dot) + kHeaderExtension;
    }
    if (!names.headerPath.empty()) {
        names.baseName = names.headerPath.substr(0, names.headerPath.size() - 1);
    }
    return names;
}

HeaderFileNames headerFileNamesFor(const std::string& inputPath, const std::string& headerPath) {
    // With no header path, a.dat becomes a.dat0 and then a.kwx0, while a.kwx becomes a.kwx0
    // directly and needs no replacement.
    return applyHeaderNameRule(headerPath.empty() ? inputPath + "0" : headerPath);
}

}  // namespace kwx
