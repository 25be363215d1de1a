#pragma once
// The file-type filters of the file choosers, in the "Description|patterns|...||"
// form (see file_chooser.h), and their default extensions.

namespace kwx::app {

inline constexpr const char* kKwxFilter = "Corvane Files (*.kwx)|*.kwx|All Files (*.*)|*.*||";
inline constexpr const char* kKwxExtension = "kwx";

inline constexpr const char* kKwxHeaderFilter =
    "Corvane Header Files (*.kwx0)|*.kwx0|All Files (*.*)|*.*||";
inline constexpr const char* kKwxHeaderExtension = "kwx0";

inline constexpr const char* kDdtFilter = "Corvane Files (*.ddt)|*.ddt|All Files (*.*)|*.*||";
inline constexpr const char* kDdtExtension = "ddt";
// Either kind, for a function that reads both (the recording view).
inline constexpr const char* kKwxOrDdtFilter =
    "Corvane Files (*.kwx;*.kwx0;*.ddt)|*.kwx;*.kwx0;*.ddt|All Files (*.*)|*.*||";

}  // namespace kwx::app
