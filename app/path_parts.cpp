#include "app/path_parts.h"

namespace kwx::app {
namespace {

bool isSeparator(QChar c) {
#if defined(_WIN32)
    return c == u'/' || c == u'\\' || c == u':';  // a drive ("D:") ends the folder part too
#else
    return c == u'/';  // a backslash is an ordinary character of a file name here
#endif
}

}  // namespace

PathParts splitPath(const QString& path) {
    qsizetype nameStart = path.size();
    while (nameStart > 0 && !isSeparator(path[nameStart - 1])) --nameStart;
    const QString fileName = path.mid(nameStart);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    PathParts parts;
    parts.driveAndFolder = path.left(nameStart);
    parts.name = dot < 0 ? fileName : fileName.left(dot);
    parts.extension = dot < 0 ? QString() : fileName.mid(dot);
    return parts;
}

}  // namespace kwx::app
