#pragma once
// File paths and text as the core takes and gives them: UTF-8 on every system
// (the core's file layer turns paths into the system's form, UTF-16 on Windows).

#include <QString>

#include <string>
#include <string_view>

namespace kwx::app {

inline std::string nativePath(const QString& path) { return path.toUtf8().toStdString(); }

// Text from the core (messages, captions, status), which is UTF-8 like its paths.
inline QString fromCoreText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A path from the core, for showing: the reverse of nativePath().
inline QString fromNativePath(const std::string& path) { return fromCoreText(path); }

}  // namespace kwx::app
