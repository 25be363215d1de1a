#pragma once
// File paths as the core takes them: bytes in the encoding the file system
// uses, the same bytes Qt's own file classes would use.

#include <QFile>
#include <QString>

#include <string>

namespace kwx::app {

inline std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A path the core made (a derived output name) as the dialogs show it.
inline QString fromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace kwx::app
