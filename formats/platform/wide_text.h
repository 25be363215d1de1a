#pragma once
// UTF-8 <-> UTF-16, for the Windows system calls (Windows only).

#include <string>
#include <string_view>

namespace kwx {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

}  // namespace kwx
