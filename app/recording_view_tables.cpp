/*
 * Turns the figures of a RecordingOverview into the texts of the view's tables, as plain functions
 * that keep no state. The overview's kind decides which half is read: the DDT figures for a DDT
 * file, the recording figures for anything else. Small helpers format counts, dates and fixed-size
 * comments, and the row builders combine them into one string list per row. Cells are placed by
 * position, so the order within a row must match the heading lists defined here.
 */
#include "app/recording_view_tables.h"

#include "app/native_path.h"
#include "operations/recording_overview.h"

#include <map>

namespace kwx::app {
namespace {

// The cast settles on one overload of QString::number, whichever integer type uint64_t is on the
// platform.
QString count(uint64_t n) { return QString::number(static_cast<qulonglong>(n)); }

// The plain recording leaves the switch and shares the last return with values outside the
// enumerators. Without a default label, a compiler can still warn when a new kind is not handled.
QString kindText(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::ChannelSplitHeaderFile: return QStringLiteral("KWX header file");
        case RecordingKind::CopyWithoutContinuousData:
            return QStringLiteral("KWX without continuous data");
        case RecordingKind::Recording: break;
    }
    return QStringLiteral("KWX");
}

// The text ends at the first NUL, or fills the whole array when there is none: find() then gives
// npos and substr() keeps all N characters. The bytes 'a', 'b', 0, 'x' give "ab".
template <size_t N>
QString commentText(const std::array<char, N>& comment) {
    std::string text(comment.data(), comment.size());
    return fromCoreText(text.substr(0, text.find('\0')));
}

// Pads with zeros and checks no ranges: 2024, 3, 7, 9, 5, 0 gives "2024-03-07 09:05:00", and a
// header with all fields zero gives "0000-00-00 00:00:00".
QString dateTime(int y, int mo, int d, int h, int mi, int s) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

TableRows kwxHeaderRows(const QString& path, const RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    // The three texts of the File row go into a single arg() call, which replaces all places in
    // one pass, so a path that contains "%2" stays as it is. LastTimestamp is printed with "%.0f"
    // to show all its digits; the default number format would turn 123456789.0 into "1.23457e+08".
    TableRows rows = {
        {QStringLiteral("File"), QStringLiteral("%1 (%2 bytes, %3)")
                                     .arg(path, count(info.fileLength), kindText(info.kind))},
        {QStringLiteral("Comment"), commentText(h.Comment)},
        {QStringLiteral("Recorded"), dateTime(h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second)},
        {QStringLiteral("TickRate"), QStringLiteral("%1 ticks/s").arg(h.TickRate)},
        {QStringLiteral("Channels"), QStringLiteral("%1 spike, %2 event, %3 slow")
                                         .arg(h.SpikeChannelCount)
                                         .arg(h.EventChannelCount)
                                         .arg(h.SlowChannelCount)},
        {QStringLiteral("PointsPerWaveform"), QString::number(h.PointsPerWaveform)},
        {QStringLiteral("WaveformRate"), QString::number(h.WaveformRate)},
        {QStringLiteral("LastTimestamp"), QString::asprintf("%.0f", h.LastTimestamp)},
        {QStringLiteral("Blocks"), count(info.blockCount)},
    };
    if (info.otherBlocks > 0) {
        rows.push_back({QStringLiteral("Blocks of other types"), count(info.otherBlocks)});
    }
    // Without blocks there is no first or last timestamp to show, so these rows are left out
    // instead of showing zeros. They come from the survey of the blocks, while the LastTimestamp
    // row above repeats the header's field, so the two can differ.
    if (info.hasBlocks) {
        rows.push_back({QStringLiteral("First timestamp"), QString::number(info.firstTimestamp)});
        rows.push_back({QStringLiteral("Last timestamp"), QString::number(info.lastTimestamp)});
        rows.push_back(
            {QStringLiteral("Duration"), QString::asprintf("%.3f s", info.durationSeconds)});
    }
    return rows;
}

// QString::asprintf reads "%s" as UTF-8, hence toUtf8(); the temporary byte array lives until the
// whole expression has been evaluated.
TableRows ddtHeaderRows(const QString& path, const DdtInfo& info) {
    TableRows rows = {
        {QStringLiteral("File"),
         QString::asprintf("%s (%llu bytes, %.3f MB, DDT)", path.toUtf8().constData(),
                           static_cast<unsigned long long>(info.fileLength), info.sizeMb)}};
    // When the header was not read, the File row is the whole table, since the header fields hold
    // nothing from the file.
    if (!info.headerRead) return rows;
    const DdtHeader& h = info.header;
    rows.push_back({QStringLiteral("Comment"), commentText(h.Comment)});
    rows.push_back(
        {QStringLiteral("Recorded"), dateTime(h.Year, h.Month, h.Day, h.Hour, h.Minute, h.Second)});
    rows.push_back({QStringLiteral("Version"), QString::number(h.Version)});
    rows.push_back({QStringLiteral("DataOffset"), QString::number(h.DataOffset)});
    rows.push_back({QStringLiteral("Frequency"), QString::asprintf("%g Hz", h.Frequency)});
    rows.push_back({QStringLiteral("ChannelCount"), QString::number(h.ChannelCount)});
    rows.push_back({QStringLiteral("PreAmpGain"), QString::number(h.PreAmpGain)});
    rows.push_back({QStringLiteral("BitsPerSample"), QString::number(h.BitsPerSample)});
    // Frame count and duration are shown just for a usable header; a header that was read but is
    // not usable still gets its raw fields listed above.
    if (info.headerUsable) {
        rows.push_back({QStringLiteral("Frames"), count(info.frameCount)});
        rows.push_back(
            {QStringLiteral("Duration"), QString::asprintf("%.6f s", info.durationSeconds)});
    }
    return rows;
}

// Units with no blocks are skipped, so counts of 5, 0 and 2 give "unit 0: 5, unit 2: 2", and all
// zeros give an empty text.
QString unitsText(const ChannelBins& row) {
    QStringList parts;
    for (size_t u = 0; u < row.blocksPerUnit.size(); ++u) {
        if (row.blocksPerUnit[u] == 0) continue;
        // The last slot collects the blocks of its own unit and of all higher ones. Were
        // kMostUnitsApart 5, index 4 would read "unit 4 and above".
        const bool last = u + 1 == static_cast<size_t>(kMostUnitsApart);
        parts << QStringLiteral("unit %1%2: %3")
                     .arg(u)
                     .arg(last ? QStringLiteral(" and above") : QString())
                     .arg(count(row.blocksPerUnit[u]));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QStringList headerColumns() { return {QStringLiteral("Field"), QStringLiteral("Value")}; }

QStringList channelColumns() {
    return {QStringLiteral("Kind"), QStringLiteral("Channel"), QStringLiteral("Name"),
            QStringLiteral("Blocks or samples"), QStringLiteral("Details")};
}

QStringList sessionColumns() {
    return {QStringLiteral("Session"), QStringLiteral("Start"), QStringLiteral("Stop"),
            QStringLiteral("Start (s)"), QStringLiteral("Blocks")};
}

TableRows headerRows(const QString& path, const RecordingOverview& overview) {
    return overview.kind == RecordingOverview::Kind::Ddt ? ddtHeaderRows(path, overview.ddt)
                                                         : kwxHeaderRows(path, overview.recording);
}

TableRows channelRows(const RecordingOverview& overview) {
    TableRows rows;
    if (overview.kind == RecordingOverview::Kind::Ddt) {
        const DdtInfo& ddt = overview.ddt;
        // An unusable header ends the loop at its first test, so such a file gets no channel rows
        // and its ChannelCount is not relied on.
        for (int c = 0; ddt.headerUsable && c < ddt.header.ChannelCount; ++c) {
            // ChannelCount comes from the file and may exceed the size of the gain table; channels
            // past its end get an empty gain instead of a read out of bounds.
            const QString gain =
                c < static_cast<int>(ddt.header.ChannelGains.size())
                    ? QStringLiteral("gain %1").arg(ddt.header.ChannelGains[static_cast<size_t>(c)])
                    : QString();
            rows.push_back({QStringLiteral("DDT"), QString::number(c), QString(),
                            QStringLiteral("%1 samples").arg(count(ddt.frameCount)),
                            QStringLiteral("%1 Hz, %2").arg(ddt.header.Frequency).arg(gain)});
        }
        return rows;
    }
    const RecordingInfo& info = overview.recording;
    // The map points into overview.spikeRows, which outlives it here. If a channel occurred twice,
    // the later entry would win.
    std::map<int, const ChannelBins*> spikeRows;
    for (const ChannelBins& row : overview.spikeRows) spikeRows[row.channel] = &row;
    for (const auto& [channel, blocks] : info.spikeBlocksPerChannel) {
        QString details;
        // The block counts decide which channels get a row; a channel without an entry in
        // spikeRows keeps its row with empty details.
        if (auto it = spikeRows.find(channel); it != spikeRows.end()) {
            details = QStringLiteral("%1; waveform length %2")
                          .arg(unitsText(*it->second))
                          .arg(it->second->wordsPerWaveform);
        }
        rows.push_back({QStringLiteral("Spike"), QString::number(channel), QString(),
                        QStringLiteral("%1 blocks").arg(count(blocks)), details});
    }
    // Names are looked up by channel number, not by position. Below, operator[] yields an empty
    // name for a channel that has blocks but no event header.
    std::map<int, QString> eventNames;
    for (const auto& e : info.eventChannels) eventNames[e.Channel] = fromCoreText(e.name());
    for (const auto& [channel, blocks] : info.eventBlocksPerChannel) {
        rows.push_back({QStringLiteral("Event"), QString::number(channel), eventNames[channel],
                        QStringLiteral("%1 blocks").arg(count(blocks)), QString()});
    }
    // A local copy, because operator[] inserts missing keys and the overview is const. A channel
    // without an entry thus counts 0 gaps.
    std::map<int, uint64_t> gaps(overview.gapsPerChannel.begin(), overview.gapsPerChannel.end());
    for (const auto& [channel, samples] : info.continuousSamplesPerChannel) {
        QString rate;
        // Here the channel number is the index into slowChannels. A number past the end leaves the
        // rate out, so the details read "2 gaps" instead of "1000 Hz, 2 gaps".
        if (channel < static_cast<int>(info.slowChannels.size())) {
            rate = QStringLiteral("%1 Hz, ").arg(
                info.slowChannels[static_cast<size_t>(channel)].DigitizingFrequency);
        }
        rows.push_back({QStringLiteral("Continuous"), QString::number(channel), QString(),
                        QStringLiteral("%1 samples").arg(count(samples)),
                        QStringLiteral("%1%2 %3").arg(
                            rate, count(gaps[channel]),
                            gaps[channel] == 1 ? QStringLiteral("gap") : QStringLiteral("gaps"))});
    }
    return rows;
}

TableRows sessionRows(const RecordingOverview& overview) {
    const MergeSurvey& survey = overview.sessions;
    if (overview.kind == RecordingOverview::Kind::Ddt || survey.end == SurveyEnd::NotAMerge) {
        return {};
    }
    // The reason takes the place of the sessions in a row with a single cell, so code that fills
    // the table must not expect five cells in every row.
    if (survey.end != SurveyEnd::Found) {
        return {{QStringLiteral("cannot be told apart: %1").arg(fromCoreText(survey.reason))}};
    }
    TableRows rows;
    for (size_t k = 0; k < survey.sessions.size(); ++k) {
        const MergeSession& s = survey.sessions[k];
        // Sessions are numbered from 1. Start and Stop stay in raw timestamps, and just the fourth
        // column is converted to seconds.
        rows.push_back({QString::number(k + 1), QString::number(s.start), QString::number(s.stop),
                        QString::asprintf("%.3f", overview.seconds(s.start)), count(s.blockCount)});
    }
    return rows;
}

QStringList findingLines(const RecordingOverview& overview) {
    const bool ddt = overview.kind == RecordingOverview::Kind::Ddt;
    const auto& problems = ddt ? overview.ddt.problems : overview.recording.problems;
    QStringList lines;
    // This line speaks of problems alone; notes may still follow it.
    if (problems.empty()) lines << QStringLiteral("Problems: none");
    for (const auto& p : problems) lines << QStringLiteral("Problem: ") + fromCoreText(p);
    // Notes are taken from the recording figures, which do not describe a DDT file.
    if (!ddt) {
        for (const auto& n : overview.recording.notes) {
            lines << QStringLiteral("Note: ") + fromCoreText(n);
        }
    }
    return lines;
}

}  // namespace kwx::app
