#pragma once
// The texts of the recording view's tables, from the figures `info` reports:
// one QStringList per row, the columns in the order of the table's headings.

#include <QStringList>

#include <vector>

namespace kwx {
struct RecordingOverview;
}

namespace kwx::app {

using TableRows = std::vector<QStringList>;

QStringList headerColumns();   // Field, Value
QStringList channelColumns();  // Kind, Channel, Name, Blocks or samples, Details
QStringList sessionColumns();  // Session, Start, Stop, Start (s), Blocks

TableRows headerRows(const QString& path, const RecordingOverview& overview);
TableRows channelRows(const RecordingOverview& overview);
// One row per session; a single row with the reason when the sessions of a
// file with marker channels cannot be told apart; none for other files.
TableRows sessionRows(const RecordingOverview& overview);
// "Problems: none" or "Problem: ..." lines, then "Note: ..." lines.
QStringList findingLines(const RecordingOverview& overview);

}  // namespace kwx::app
