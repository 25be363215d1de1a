// Dialog 137, the recording view: its figures against info's surveys, the
// picture dark and light where the data says, a range dragged across the
// picture opening "Save a subset", and a file dropped on the view or on the
// main window.

#include "app/recording_view_dlg.h"

#include "app/kwx_util_dlg.h"
#include "app/recording_picture.h"
#include "app/save_subset_dlg.h"
#include "app_test_doubles.h"
#include "dialog_test_case.h"
#include "operations/merge_files.h"
#include "operations/merge_sessions.h"
#include "operations/recording_info.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using kwx::RecordingOverview;
using kwx::app::CKwxUtilDlg;
using kwx::app::CRecordingViewDlg;
using kwx::app::CSaveSubsetDlg;
using kwx::app::RecordingPicture;
using kwx::app::test::DialogTestCase;
using kwx::app::test::postClick;
using kwx::app::test::TestDialogContext;
using kwx::app::test::whenModalOpens;
using kwx::test::KwxBuilder;

namespace {

// 10 s at 1000 ticks/s: spike channel 1 fires only in the first 5 s, channel
// 2 throughout; an event every second; continuous channel 0 has no blocks
// from 4 to 6 s.
KwxBuilder halfAndWhole() {
    KwxBuilder r;
    // Three spike channels are declared, but channel 0 gets no spikes. The tests use this to check
    // that a silent channel has neither a table row nor a picture row.
    r.tickRate(1000).spikeChannels(3).eventChannels(2).slowChannels(1, 100);
    for (int64_t t = 0; t < 10000; t += 20) {
        // The loop makes 500 steps of 20 ticks, and the first 250 of them lie below 5,000. This is
        // where the "unit 0: 250" of the table test comes from.
        if (t < 5000) r.spike(1, 0, t, {1, 2, 3, 4});
        // Every second step has t divisible by 40, so units 1 and 2 get 250 spikes each. The 10
        // ticks added put them halfway between the spikes of channel 1.
        r.spike(2, t % 40 == 0 ? 1 : 2, t + 10, {1, 2, 3, 4});
        if (t % 1000 == 0) r.event(1, t + 5);
        // Ten samples at 100 Hz last 100 ticks, exactly the distance to the next block, so the
        // blocks join without a gap. Leaving out those from 4,000 up to 6,000 makes one gap and
        // leaves 80 blocks with 800 samples.
        if (t % 100 == 0 && (t < 4000 || t >= 6000)) {
            r.continuous(0, t, std::vector<int16_t>(10, 7));
        }
    }
    return r;
}

QTableWidget& table(const CRecordingViewDlg& dialog, int id) {
    return *dialog.control<QTableWidget>(id);
}

// A cell that was not given an item has a null pointer in a QTableWidget; it is treated as empty
// text, so expected rows can use "" for it.
QString cell(const QTableWidget& table, int row, int column) {
    auto* item = table.item(row, column);
    return item ? item->text() : QString();
}

// The value of a header field, by its name in the first column.
QString field(const CRecordingViewDlg& dialog, const QString& name) {
    const QTableWidget& header = table(dialog, 1030);
    for (int r = 0; r < header.rowCount(); ++r) {
        if (cell(header, r, 0) == name) return cell(header, r, 1);
    }
    // Returning a marker with the name makes a failed comparison say which field is absent, where
    // an empty string would leave that open.
    return QStringLiteral("<no %1>").arg(name);
}

QStringList listLines(const CRecordingViewDlg& dialog) {
    QStringList lines;
    auto* list = dialog.control<QListWidget>(1033);
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Between the two limits lies a band from 160 to 235 that is neither dark nor light. Blended edge
// pixels can fall into it without satisfying either check.
bool dark(QRgb pixel) { return qGray(pixel) < 160; }
bool light(QRgb pixel) { return qGray(pixel) > 235; }

// How many pixels of a horizontal run [from, to) of row y are dark.
int darkPixels(const QImage& image, int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += dark(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The caller owns the data and must keep it until the drop is handled, because the drag events
// hold a plain pointer to it.
std::unique_ptr<QMimeData> fileDrag(const QString& path) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

void drop(QWidget& target, const QMimeData& data) {
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    // A target that does not accept the enter event would not be offered the drop by Qt. The check
    // returns from this helper in that case, so no drop event is sent.
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
}

void sendMouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    // The position is at half the widget's height, since the tests vary the horizontal place
    // alone. `buttons` is the state after the event, so a release passes Qt::NoButton.
    const QPointF at(x, widget->height() / 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

// Each test makes its own recording, lets the dialog read it and compares the result either with a
// direct call of the operations or with pixels of the rendered picture. showFile() is the way in
// that needs no chooser; Browse and a drop are tested separately.
class RecordingViewDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensEmptyWithItsControls();
    void browseShowsWhatInfoReports();
    void mergedFileShowsItsSessions();
    void ddtFileShowsItsHeaderAndTraces();
    void refusalIsShownInABox();
    void cancelClickedWhileReadingLeavesTheViewEmpty();
    void pictureIsDarkOnlyWhereTheDataIs();
    void draggedRangeOpensSaveSubset();
    void dropOnTheViewShowsTheFile();
    void dropOnTheMainWindowOpensTheView();

private:
    QString writeRecording(const QString& name, const KwxBuilder& builder) const {
        builder.writeTo(stdPath(name));
        return path(name);
    }
};

void RecordingViewDlgTest::opensEmptyWithItsControls() {
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Show what is in a file"));
    QVERIFY(dialog.control<QLineEdit>(1001)->isReadOnly());
    QVERIFY(dialog.control<QPushButton>(1002)->isEnabled());
    // Button 1015 cancels a read, so it is disabled while none is going on.
    QVERIFY(!dialog.control<QPushButton>(1015)->isEnabled());
    QVERIFY(dialog.control<QPushButton>(1)->isEnabled());
    QCOMPARE(table(dialog, 1030).rowCount(), 0);
    QCOMPARE(table(dialog, 1031).rowCount(), 0);
    QCOMPARE(dialog.control<QListWidget>(1033)->count(), 0);
}

// Every figure of the tables is info's: the header, a row per channel with
// its blocks or samples, units and gaps, and the findings.
void RecordingViewDlgTest::browseShowsWhatInfoReports() {
    const QString file = writeRecording(QStringLiteral("rec.kwx"), halfAndWhole());
    TestDialogContext t;
    t.files.answer(file);
    CRecordingViewDlg dialog(t.context);
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), file);
    QCOMPARE(t.dataPath.value(), folder());
    QCOMPARE(t.files.requests.size(), 1);
    QVERIFY(t.files.requests[0].request.filter.contains(QStringLiteral("*.ddt")));

    // The reference figures are read from the same file without the dialog. Fields set by the
    // builder, such as the tick rate, are written out literally instead, so an error shared by
    // both readers would still show.
    kwx::RecordingInfo info;
    kwx::test::RecordingHost host;
    QCOMPARE(kwx::readRecordingInfo(stdPath(QStringLiteral("rec.kwx")), info, host),
             kwx::RunResult::Completed);
    QCOMPARE(field(dialog, QStringLiteral("File")),
             QStringLiteral("%1 (%2 bytes, KWX)").arg(file).arg(info.fileLength));
    QCOMPARE(field(dialog, QStringLiteral("TickRate")), QStringLiteral("1000 ticks/s"));
    QCOMPARE(field(dialog, QStringLiteral("Channels")), QStringLiteral("3 spike, 2 event, 1 slow"));
    QCOMPARE(field(dialog, QStringLiteral("Blocks")), QString::number(info.blockCount));
    QCOMPARE(field(dialog, QStringLiteral("Duration")),
             QString::asprintf("%.3f s", info.durationSeconds));

    const QTableWidget& channels = table(dialog, 1031);
    // One row for each channel that has data: kind, number, name, amount and details. Spike
    // channel 0 and event channel 0 are declared in the file but hold nothing, so they are not
    // expected here.
    const QList<QStringList> expected = {
        {"Spike", "1", "", QStringLiteral("%1 blocks").arg(info.spikeBlocksPerChannel.at(1)),
         "unit 0: 250; waveform length 4"},
        {"Spike", "2", "", QStringLiteral("%1 blocks").arg(info.spikeBlocksPerChannel.at(2)),
         "unit 1: 250, unit 2: 250; waveform length 4"},
        {"Event", "1", "Event1", QStringLiteral("%1 blocks").arg(info.eventBlocksPerChannel.at(1)),
         ""},
        {"Continuous", "0", "",
         QStringLiteral("%1 samples").arg(info.continuousSamplesPerChannel.at(0)), "100 Hz, 1 gap"},
    };
    // The row count is compared first, because the loop below indexes `expected` by the table's
    // rows and a surplus row would run past its end.
    QCOMPARE(channels.rowCount(), expected.size());
    for (int r = 0; r < channels.rowCount(); ++r) {
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(cell(channels, r, c), expected[r][c]);
        }
    }
    QCOMPARE(table(dialog, 1032).rowCount(), 0);
    QStringList findings;  // the builder leaves the header's count tables empty
    for (const auto& problem : info.problems) {
        findings << QStringLiteral("Problem: ") + QString::fromStdString(problem);
    }
    // Guards the comparison that follows: two empty lists would be equal without showing that
    // findings reach the dialog.
    QVERIFY(!findings.isEmpty());
    QCOMPARE(listLines(dialog), findings);
    QVERIFY(dialog.control<QPushButton>(1002)->isEnabled());
    QVERIFY(!dialog.control<QPushButton>(1015)->isEnabled());
}

void RecordingViewDlgTest::mergedFileShowsItsSessions() {
    KwxBuilder a;
    a.tickRate(1000).spikeChannels(1).eventChannels(1);
    // Writes 300 spikes over three seconds. The same builder then fills both files, so the
    // sessions of the merged file differ by their place in time and not by their content.
    for (int64_t t = 0; t < 3000; t += 10) a.spike(0, 0, t, {1});
    a.writeTo(stdPath(QStringLiteral("a.kwx")));
    a.writeTo(stdPath(QStringLiteral("b.kwx")));
    kwx::test::RecordingHost host;
    // The braces fill the merge parameters in order: the input paths, the output path, a gap of
    // one second and file markers switched on.
    QCOMPARE(kwx::MergeFiles({{stdPath(QStringLiteral("a.kwx")), stdPath(QStringLiteral("b.kwx"))},
                              stdPath(QStringLiteral("m.kwx")),
                              1,
                              true})
                 .run(host),
             kwx::RunResult::Completed);
    kwx::MergeSurvey survey;
    kwx::surveyMergeSessions(stdPath(QStringLiteral("m.kwx")), survey);
    // Stops the test before sessions[1] is read if the survey found fewer than two.
    QCOMPARE(survey.sessions.size(), size_t{2});

    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    dialog.showFile(path(QStringLiteral("m.kwx")));
    const QTableWidget& sessions = table(dialog, 1032);
    QCOMPARE(sessions.rowCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const kwx::MergeSession& s = survey.sessions[static_cast<size_t>(k)];
        QCOMPARE(cell(sessions, k, 0), QString::number(k + 1));
        QCOMPARE(cell(sessions, k, 1), QString::number(s.start));
        QCOMPARE(cell(sessions, k, 2), QString::number(s.stop));
        // Start is a tick count, and the file has 1,000 ticks a second, so dividing by 1,000.0
        // gives seconds. A changed tick rate above needs a changed divisor here.
        QCOMPARE(cell(sessions, k, 3), QString::asprintf("%.3f", s.start / 1000.0));
        QCOMPARE(cell(sessions, k, 4), QString::number(s.blockCount));
    }
    // The second session's line is drawn where its start lies.
    const RecordingOverview& o = dialog.overview();
    const QImage image = kwx::app::renderRecordingPicture(o, QSize(400, 100));
    const QRect axis = kwx::app::pictureTimeAxis(o, image.rect());
    // The share is the distance from the origin divided by the ticks that all bins cover together.
    // Converting binCount to double first keeps the product and the division in floating point.
    const double share = static_cast<double>(survey.sessions[1].start - o.origin) /
                         (static_cast<double>(o.binCount) * o.ticksPerBin);
    const int x = axis.left() + static_cast<int>(share * axis.width());
    // The line is recognised by its colour, strong in blue and weak in red, which sets it apart
    // from the grey traces and the white background. Row 50 is the middle of the 100-pixel
    // picture.
    QCOMPARE(qBlue(image.pixel(x, 50)) > 150 && qRed(image.pixel(x, 50)) < 100, true);
}

void RecordingViewDlgTest::ddtFileShowsItsHeaderAndTraces() {
    kwx::test::DdtBuilder().channels(3).frequency(1000).patternFrames(5000).writeTo(
        stdPath(QStringLiteral("d.ddt")));
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    dialog.showFile(path(QStringLiteral("d.ddt")));
    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(field(dialog, QStringLiteral("Frames")), QStringLiteral("5000"));
    QCOMPARE(field(dialog, QStringLiteral("ChannelCount")), QStringLiteral("3"));
    // 5,000 frames at 1,000 a second make 5 seconds. A DDT file shows its duration with six
    // decimals, while a KWX file shows three.
    QCOMPARE(field(dialog, QStringLiteral("Duration")), QStringLiteral("5.000000 s"));
    QCOMPARE(table(dialog, 1031).rowCount(), 3);
    QCOMPARE(listLines(dialog), QStringList{QStringLiteral("Problems: none")});

    // Each channel's row holds a trace: dark pixels in every third of the picture's height.
    const QImage image = kwx::app::renderRecordingPicture(dialog.overview(), QSize(300, 150));
    // The picture is 150 pixels high, so each of the three channels has a band of 50 rows. More
    // than 300 dark pixels in a band of 300 columns means more than one per column on average,
    // which a few stray pixels would not reach.
    for (int c = 0; c < 3; ++c) {
        int n = 0;
        for (int y = c * 50; y < (c + 1) * 50; ++y) n += darkPixels(image, y, 0, 300);
        QVERIFY2(n > 300, qPrintable(QString::number(c)));
    }
}

void RecordingViewDlgTest::refusalIsShownInABox() {
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    const QString missing = path(QStringLiteral("none.kwx"));
    // A file that cannot be opened gives one message, leaves the header table empty and gives the
    // Browse button back for another attempt.
    dialog.showFile(missing);
    QCOMPARE(t.messages.messages,
             QStringList{QStringLiteral("Cannot open original data file '%1'").arg(missing)});
    QCOMPARE(table(dialog, 1030).rowCount(), 0);
    QVERIFY(dialog.control<QPushButton>(1002)->isEnabled());
}

// The click is queued while the walk runs; the walk lets pending events
// through whenever its progress moves, so the click stops it midway. A
// stopped walk shows nothing and says nothing: the user asked for it.
void RecordingViewDlgTest::cancelClickedWhileReadingLeavesTheViewEmpty() {
    KwxBuilder r;
    r.tickRate(1000).spikeChannels(1);
    // 20,000 spikes of 200 samples make the read long enough for the progress to move several
    // times before the end, which the click needs in order to arrive midway.
    for (int64_t t = 0; t < 20000; ++t) r.spike(0, 0, t, std::vector<int16_t>(200, 1));
    const QString file = writeRecording(QStringLiteral("long.kwx"), r);
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    dialog.show();
    auto* cancel = dialog.control<QPushButton>(1015);
    int cancelClicks = 0;
    connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    bool posted = false;
    bool cancelEnabledAtClick = false;
    int lastPosition = 0;
    auto* progress = dialog.control<QProgressBar>(1007);
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        // The position is noted before the early return, so it keeps being updated after the click
        // was posted. Zero is left out, because putting the bar back to 0 at the end would hide
        // how far the walk had come.
        if (value > 0) lastPosition = value;
        if (posted || value <= 0) return;
        // Set before posting, so further progress signals cannot queue a second click; the count
        // of clicks is checked to be exactly one.
        posted = true;
        cancelEnabledAtClick = cancel->isEnabled();
        postClick(cancel);
    });
    dialog.showFile(file);

    QVERIFY(posted);
    QVERIFY(cancelEnabledAtClick);
    QCOMPARE(cancelClicks, 1);
    QVERIFY(lastPosition < progress->maximum());  // the walk never reached the end
    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(table(dialog, 1030).rowCount(), 0);
    QCOMPARE(table(dialog, 1031).rowCount(), 0);
    QVERIFY(dialog.control<QPushButton>(1002)->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Channel 1 fires only in the first half: its row is dark there and light in
// the second; channel 2's row is dark in both halves. Events tick along the
// top; the gap from 4 to 6 s is orange along the bottom.
void RecordingViewDlgTest::pictureIsDarkOnlyWhereTheDataIs() {
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    dialog.showFile(writeRecording(QStringLiteral("rec.kwx"), halfAndWhole()));
    const RecordingOverview& o = dialog.overview();
    // Three spike channels are declared, but the silent channel 0 takes no row. The row heights
    // worked out below depend on there being two.
    QCOMPARE(o.spikeRows.size(), size_t{2});
    const int width = 500, height = 120;
    const QImage image = kwx::app::renderRecordingPicture(o, QSize(width, height));
    const double end = o.endSeconds();
    const QRect axis = kwx::app::pictureTimeAxis(o, image.rect());
    // The time axis does not begin at the left edge, because the channel numbers stand there, but
    // it does reach the last column of the picture.
    QVERIFY(axis.left() > 0 && axis.right() == width - 1);
    auto xAt = [&](double seconds) {
        return axis.left() + static_cast<int>(seconds / end * axis.width());
    };

    // The top 12 pixels belong to the events and the bottom 8 to the gaps, which leaves rows 12 to
    // 112 for the spikes. The middles of the two channel rows are then 12 + 25 = 37 and 12 + 75 =
    // 87. Other band heights in the picture need other numbers here.
    const int rowsTop = 12, rowsBottom = height - 8;
    const int firstRow = rowsTop + (rowsBottom - rowsTop) / 4;
    const int secondRow = rowsTop + 3 * (rowsBottom - rowsTop) / 4;
    // The ends stay 0.2 s away from the start and from the change at 5 s, where a bin may be
    // partly filled. Nine tenths dark is enough, so single light columns do not fail the test.
    QVERIFY(darkPixels(image, firstRow, xAt(0.2), xAt(4.8)) > (xAt(4.8) - xAt(0.2)) * 9 / 10);
    // In the silent half the demand is stricter: every single pixel up to the right edge must be
    // light, and the message names the column that is not.
    for (int x = xAt(5.2); x < width; ++x) {
        QVERIFY2(light(image.pixel(x, firstRow)), qPrintable(QString::number(x)));
    }
    QVERIFY(darkPixels(image, secondRow, xAt(0.2), xAt(9.8)) > (xAt(9.8) - xAt(0.2)) * 9 / 10);
    // Each row's channel number stands left of the time axis, at the row's height.
    for (int y : {firstRow, secondRow}) {
        int inLabel = 0;
        // Seven lines around the middle of the row are searched, since a single line could pass
        // through an open part of a digit.
        for (int dy = -3; dy <= 3; ++dy) inLabel += darkPixels(image, y + dy, 0, axis.left());
        QVERIFY2(inLabel > 0, qPrintable(QString::number(y)));
    }
    QCOMPARE(darkPixels(image, 6, 0, axis.left()), 0);  // nothing beside the event ticks

    int ticks = 0;
    for (int x = axis.left(); x < width; ++x) ticks += dark(image.pixel(x, 6)) ? 1 : 0;
    // The recording has one event a second for ten seconds, so at least ten columns must be dark.
    // Wider ticks are allowed, which is why this is a lower bound.
    QVERIFY(ticks >= 10);
    // Orange is tested as much red with little blue. Five seconds is the middle of the gap, and 4
    // pixels from the bottom is the middle of the gap band. At 2 seconds, where the blocks are
    // complete, the same band must be light.
    const QRgb inGap = image.pixel(xAt(5.0), height - 4);
    QVERIFY(qRed(inGap) > 200 && qBlue(inGap) < 60);
    QVERIFY(light(image.pixel(xAt(2.0), height - 4)));
}

// The range dragged over, in whole milliseconds around it, with the input file.
void RecordingViewDlgTest::draggedRangeOpensSaveSubset() {
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    const QString file = writeRecording(QStringLiteral("rec.kwx"), halfAndWhole());
    // Shown before the file is read, so that the picture has its real width when the drag
    // positions are taken from it.
    dialog.show();
    dialog.showFile(file);
    RecordingPicture& picture = dialog.picture();
    const int from = picture.width() / 4, to = picture.width() / 2;
    // Rounding the start down and the end up keeps the dragged range inside the one offered:
    // 2.4567 s would become 2.456 as a start and 2.457 as an end. Fifteen digits in 'g' format
    // write such a value without binary noise or trailing zeros.
    const QString start =
        QString::number(std::floor(picture.secondsAt(from) * 1000) / 1000, 'g', 15);
    const QString end = QString::number(std::ceil(picture.secondsAt(to) * 1000) / 1000, 'g', 15);

    bool opened = false;
    // Has to be set up before the drag, because the release opens a modal dialog and control does
    // not come back here until it closes.
    whenModalOpens([&](QWidget* modal) {
        auto* save = qobject_cast<CSaveSubsetDlg*>(modal);
        // A failing QVERIFY leaves this lambda alone. `opened` then stays false, so the test
        // itself is also stopped by the check after the drag.
        QVERIFY(save);
        opened = true;
        QCOMPARE(save->control<QLineEdit>(1001)->text(), file);
        QVERIFY(save->control<QRadioButton>(1019)->isChecked());
        QCOMPARE(save->control<QLineEdit>(1008)->text(), start);
        QCOMPARE(save->control<QLineEdit>(1009)->text(), end);
        // The time fields belong to the chosen radio button and can be edited, while field 1003
        // belongs to another choice and must be disabled.
        QVERIFY(save->control<QLineEdit>(1008)->isEnabled());
        QVERIFY(!save->control<QLineEdit>(1003)->isEnabled());
    });
    sendMouse(&picture, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(&picture, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    // The range runs from the press to the release, and the move between them passes the midpoint.
    // With the release no button is held any more, hence Qt::NoButton.
    sendMouse(&picture, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QVERIFY(opened);
    // Makes sure that the two positions stand for different times, so the test has not compared an
    // empty range.
    QVERIFY(picture.secondsAt(to) > picture.secondsAt(from));
}

void RecordingViewDlgTest::dropOnTheViewShowsTheFile() {
    const QString file = writeRecording(QStringLiteral("rec.kwx"), halfAndWhole());
    TestDialogContext t;
    CRecordingViewDlg dialog(t.context);
    const auto data = fileDrag(file);
    drop(dialog, *data);
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), file);
    // Four rows are the channels with data in this recording: spikes on 1 and 2, events on 1 and
    // continuous 0.
    QCOMPARE(table(dialog, 1031).rowCount(), 4);
    QVERIFY(t.dataPath.value().isEmpty());  // only Browse moves the data path
}

// The view opens modally and reads the file once shown; it is looked at
// (and closed) once its run is over.
void RecordingViewDlgTest::dropOnTheMainWindowOpensTheView() {
    const QString file = writeRecording(QStringLiteral("rec.kwx"), halfAndWhole());
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    window.show();
    // Starts with a value no table can have, so the wait at the end cannot succeed unless the
    // timer has really read the view.
    int rows = -1;
    QString shown;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* view = qobject_cast<CRecordingViewDlg*>(QApplication::activeModalWidget());
        // Three states are waited out: no view open yet, a view still reading, and a table that
        // has no rows so far. Closing the view earlier would cut the read short.
        if (!view || view->workerRunning() || table(*view, 1031).rowCount() == 0) return;
        rows = table(*view, 1031).rowCount();
        shown = view->control<QLineEdit>(1001)->text();
        poll.stop();
        // The values are copied before this call, because the view may be gone afterwards. Closing
        // it ends the modal loop that the drop started.
        view->close();
    });
    // The timer must run before the drop is sent: the view is modal, and it is then the view's own
    // event loop that fires the timer.
    poll.start(10);
    const auto data = fileDrag(file);
    drop(window, *data);
    // Keeps handling events until the value arrives or the time runs out, so the test also holds
    // if the view opens after the drop event has returned.
    QTRY_COMPARE(rows, 4);
    QCOMPARE(shown, file);
    QCOMPARE(t.messages.messages, QStringList{});
}

QTEST_MAIN(RecordingViewDlgTest)
#include "recording_view_dlg_test.moc"
