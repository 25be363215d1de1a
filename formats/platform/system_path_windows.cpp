#include "formats/platform/system_path.h"

#include "formats/platform/wide_text.h"

#include <windows.h>

namespace kwx {
namespace {

// Below this many characters every Windows call takes a path as it is.
constexpr size_t kClassicPathLimit = 248;  // MAX_PATH less room for a file name

bool hasLongPathPrefix(const std::wstring& path) { return path.rfind(L"\\\\?\\", 0) == 0; }

}  // namespace

std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path systemPath(const std::string& utf8) {
    std::wstring wide = wideFromUtf8(utf8);
    if (wide.size() < kClassicPathLimit || hasLongPathPrefix(wide)) return wide;
    // The prefix turns off the system's own tidying of a name, so the name is
    // made full and tidy (separators, "." and "..") first.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return wide;
    full.resize(written);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

}  // namespace kwx
