#include "app/multi_select_answer.h"

#include "app/path_parts.h"

namespace kwx::app {

qsizetype multiSelectAnswerLength(const QStringList& paths) {
    if (paths.isEmpty()) return 0;
    const QString folder = driveAndFolderOf(paths.first());
    // The folder's closing separator is the one that stands before the first
    // name; without a folder the first name needs no separator either.
    qsizetype length = folder.size() - 1;
    for (const QString& path : paths) {
        length += 1 + (path.startsWith(folder) ? path.size() - folder.size() : path.size());
    }
    return length;
}

}  // namespace kwx::app
