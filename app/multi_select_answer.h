#pragma once
// The files chosen in a multi-select chooser come back in one answer of
// limited size: the folder, then each file name, one separator before each
// name. A single file is just its full path. A choice that does not fit into
// the answer is refused as a whole, as if the chooser had been cancelled.

#include <QStringList>

namespace kwx::app {

inline constexpr qsizetype kMultiSelectAnswerLimit = 9999;

// Characters the answer for these paths takes: the folder of the first path
// (without its closing separator), plus one separator and the name for each
// file. A path outside that folder counts with its full length.
qsizetype multiSelectAnswerLength(const QStringList& paths);

inline bool fitsMultiSelectAnswer(const QStringList& paths) {
    return multiSelectAnswerLength(paths) <= kMultiSelectAnswerLimit;
}

}  // namespace kwx::app
