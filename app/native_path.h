#pragma once
// File paths as the core takes them: UTF-8 on every system (the core's file
// layer turns them into the system's form, UTF-16 on Windows).

#include <QString>

#include <string>

namespace kwx::app {

inline std::string nativePath(const QString& path) { return path.toUtf8().toStdString(); }

// A path from the core, for showing: the reverse of nativePath().
inline QString fromNativePath(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace kwx::app
