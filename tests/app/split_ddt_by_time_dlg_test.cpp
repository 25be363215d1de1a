// Dialog 134: its controls, the live figures as the user types the seconds
// (keystroke by keystroke, with the "Resetting" rule), Reset, Browse, runs
// through the buttons against the operation itself, and Cancel during a run.

#include "app/split_ddt_by_time_dlg.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "operations/split_ddt_by_time.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/recording_host.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <vector>

using kwx::SplitDdtByTime;
using kwx::SplitDdtByTimeParams;
using kwx::app::CSplitDDTByTimeDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectControls;
using kwx::app::test::ExpectedRequest;
using kwx::app::test::expectRequests;
using kwx::app::test::kDdtFilter;
using kwx::app::test::postClick;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::TestDialogContext;
using kwx::app::test::waitCursorOn;
using kwx::test::DdtBuilder;
using kwx::test::readFileBytes;
using kwx::test::RecordingHost;

namespace {

// These texts must match the dialog's messages to the letter, as the tests compare the complete
// list of messages.
const QString kResetting =
    QStringLiteral("Can't have a value greater than the total length of the file. Resetting");
const QString kZeroSeconds =
    QStringLiteral("Please enter a non-zero number for the number of seconds per file");
// These five controls make up the leftover line, which the dialog shows or hides together.
constexpr int kLeftoverLine[] = {1031, 1030, 1032, 1033, 1034};
// This is the size of the file from writeHundredSeconds: 100000 samples of 2 bytes after the first
// 432, or 200432 bytes.
constexpr int kInputBytes = 432 + 2 * 100000;

// The dialog shows its sizes with six significant digits, so expected figures go through the same
// format: 200432 bytes are 0.191147 MB.
QString g6(double value) { return QString::asprintf("%.*g", 6, value); }

// The file size in MB as the dialog keeps it.
float sizeMb(qint64 bytes) { return static_cast<float>(static_cast<double>(bytes) / 1048576.0); }

QString textOf(const CSplitDDTByTimeDlg& dialog, int id) {
    return dialog.control<QLineEdit>(id)->text();
}

// Visible, or hidden, as a whole line.
bool leftoverLineShown(const CSplitDDTByTimeDlg& dialog) {
    // isVisibleTo asks whether a control would be seen if the dialog were, so the answer does not
    // depend on the window being on screen. A count from 1 to 4 logs a warning and returns false.
    int shown = 0;
    for (int id : kLeftoverLine) shown += dialog.control(id)->isVisibleTo(&dialog) ? 1 : 0;
    if (shown != 0 && shown != 5) qWarning("the leftover line is partly shown");
    return shown == 5;
}

// The user selects the seconds and types `keys` over them, one key at a time.
void typeSeconds(CSplitDDTByTimeDlg& dialog, const QString& keys) {
    // With the old text selected, the first key replaces all of it in one change. Typing 30 over
    // 50.000000 thus gives 3 and then 30, with no empty text in between.
    auto* edit = dialog.control<QLineEdit>(1027);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

}  // namespace

// Most tests follow one path: write rec.ddt, script the chooser's answer, click Browse (1002) to
// load the file, type the seconds into 1027, then start the run with 1006. Browse has to come
// before the typing because it puts half the length into 1027. The runs are compared with files
// that SplitDdtByTime writes directly from the same input.
class SplitDdtByTimeDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void browseLoadsTheFileAndOffersHalfItsLength();
    void figuresFollowEachKeystroke();
    void aTotalShownWithSixDigitsResetsTwice();
    void resetRestoresHalfTheLengthAndTheNames();
    void zeroSecondsAndAnEmptyInputStartNothing();
    void runThroughTheButtonsWritesWhatTheOperationWrites_data();
    void runThroughTheButtonsWritesWhatTheOperationWrites();
    void anInputGoneSinceBrowseIsReportedTwice();
    void cancelClickedDuringTheRunKeepsTheFilesWritten();

private:
    QString input() const { return path(QStringLiteral("rec.ddt")); }
    // A 100-second, one-channel file: 100000 frames at 1000 Hz.
    void writeHundredSeconds() const {
        // 100000 frames at 1000 Hz last 100 seconds, which makes the expected figures easy to work
        // out by hand. A change here also affects kInputBytes.
        DdtBuilder().channels(1).frequency(1000).patternFrames(100000).writeTo(
            input().toStdString());
    }
};

void SplitDdtByTimeDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Make separate DDT files by time intervals"));
    // The last flag is set for the five boxes in which the dialog shows its figures, and not for
    // the fields the user fills in.
    expectControls(dialog, {
                               {1001, "", true, false},
                               {1002, "Browse...", true, false},
                               {1025, "0", true, true},
                               {1045, "Reset", true, false},
                               {1027, "", true, false},
                               {1028, "0", true, true},
                               {1029, "0", true, true},
                               {1031, "0", true, true},
                               {1030, "0", true, true},
                               {1004, "", true, false},
                               {1006, "Create split files now!", true, false},
                               {1015, "Cancel", false, false},
                               {1, "Close", true, false},
                           });
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    // The leftover line is visible at the start, with zeros in it. It is hidden once the figures
    // show that nothing is left over.
    QVERIFY(leftoverLineShown(dialog));
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);

    // The trailing spaces belong to the texts and are compared too.
    QCOMPARE(dialog.control<QLabel>(1032)->text(), QStringLiteral("plus a leftover file with "));
    QCOMPARE(dialog.control<QLabel>(1033)->text(), QStringLiteral("Secs, "));
    QCOMPARE(dialog.control<QLabel>(1034)->text(), QStringLiteral("MB in it."));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // The labels are sorted so that their order of creation does not matter, and the expected list
    // has to stay in the same order.
    labels.sort();
    QCOMPARE(labels,
             (QStringList{"Base Output File Name :",
                          "How many seconds of data should go into each output file ? ", "MB each,",
                          "MB in it.", "Original DDT file:", "Secs, ",
                          "The following files will be created:\n"
                          "  - a file named <base>_001.ddt for the data for the first time "
                          "interval\n"
                          "  - a file named <base>_002.ddt for the data for the second time "
                          "interval, etc.\n"
                          "where <base> is the Base Output File Name entered above",
                          "This will create ", "Time Range for entire file: ", "files of approx ",
                          "plus a leftover file with ", "seconds"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void SplitDdtByTimeDlgTest::browseLoadsTheFileAndOffersHalfItsLength() {
    writeHundredSeconds();
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();

    // A cancelled Browse must change neither the fields nor the data path, hence the value set
    // beforehand.
    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), QString());
    QCOMPARE(textOf(dialog, 1025), QStringLiteral("0"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    dialog.control<QLineEdit>(1004)->setText(QStringLiteral("/elsewhere/b"));
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), input());
    QCOMPARE(textOf(dialog, 1004), path(QStringLiteral("rec")));  // the typed base is replaced
    QCOMPARE(t.dataPath.value(), folder());
    // The two fields use different formats: the total has up to six significant digits, the
    // seconds have six decimals.
    QCOMPARE(textOf(dialog, 1025), QStringLiteral("100"));
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("50.000000"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("2"));
    // The size of the whole input is divided by the number of files: 0.191147 / 2 gives 0.0955734.
    QCOMPARE(textOf(dialog, 1029), g6(sizeMb(kInputBytes) / 2));
    QVERIFY(!leftoverLineShown(dialog));
    QCOMPARE(t.messages.messages, QStringList{});

    // A file that cannot be read: its message, and the data path still moves.
    const QString missing = QStringLiteral("/nonexistent-folder/gone.ddt");
    // The path and the base come from the chosen name alone, so both are set even though the file
    // cannot be opened.
    t.files.answer(missing);
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(t.messages.messages,
             QStringList{QStringLiteral("Cannot open original data file '%1'").arg(missing)});
    QCOMPARE(t.dataPath.value(), QStringLiteral("/nonexistent-folder/"));
    QCOMPARE(textOf(dialog, 1004), QStringLiteral("/nonexistent-folder/gone"));

    // The cancelled, the good and the unreadable choice each count as one request.
    expectRequests(t.files.requests,
                   QList<ExpectedRequest>(3, {ScriptedFileChooser::Kind::Open, kDdtFilter, "ddt"}));
}

// Each key runs the seconds rule; the figures seen after each change of the
// text tell that none was skipped and none ran twice.
void SplitDdtByTimeDlgTest::figuresFollowEachKeystroke() {
    writeHundredSeconds();
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();

    QStringList filesAfterEachChange;
    // Qt calls directly connected slots in the order of their connection. This one is connected
    // after the dialog was built, so it reads 1028 when the dialog has already dealt with the new
    // text.
    connect(dialog.control<QLineEdit>(1027), &QLineEdit::textChanged,
            [&] { filesAfterEachChange << textOf(dialog, 1028); });

    typeSeconds(dialog, QStringLiteral("30"));
    // The key 3 gives 100 / 3, so 33 whole files, and 30 gives 3. A skipped or repeated run of the
    // slot would change the length of this list.
    QCOMPARE(filesAfterEachChange, (QStringList{"33", "3"}));
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("30"));
    // The size per file is the whole input divided by the 3 full files, 0.0637156 MB, without
    // taking off the leftover.
    QCOMPARE(textOf(dialog, 1029), g6(sizeMb(kInputBytes) / 3));
    QVERIFY(leftoverLineShown(dialog));
    // Three files of 30 seconds cover 90 of the 100, which leaves 10.
    QCOMPARE(textOf(dialog, 1031), QStringLiteral("10"));
    // The leftover gets its share of the size by time: 0.191147 / 100 * 10 gives 0.0191147. The
    // casts repeat the steps of the calculation so that the last digit shown agrees.
    QCOMPARE(textOf(dialog, 1030),
             g6(static_cast<float>(static_cast<double>(sizeMb(kInputBytes)) / 100.0 * 10.0)));
    QCOMPARE(t.messages.messages, QStringList{});

    // Zero and a negative number change no figure; the text keeps what was typed.
    filesAfterEachChange.clear();
    // Both texts on the way, the lone minus and -0, leave the 3 files of the previous entry in
    // place.
    typeSeconds(dialog, QStringLiteral("-0"));
    QCOMPARE(filesAfterEachChange, (QStringList{"3", "3"}));
    QCOMPARE(textOf(dialog, 1031), QStringLiteral("10"));
    QVERIFY(leftoverLineShown(dialog));

    // Above the total: the message once, and the text set by the dialog itself
    // (a change that runs the rule once more, without a second message).
    filesAfterEachChange.clear();
    // The first two keys are still valid entries: 5 gives 20 files and 50 gives 2. Just the third
    // key goes above 100, and the reset to the total leaves one file.
    typeSeconds(dialog, QStringLiteral("500"));
    QCOMPARE(filesAfterEachChange, (QStringList{"20", "2", "1"}));
    QCOMPARE(t.messages.messages, QStringList{kResetting});
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("100.000000"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("1"));
    QVERIFY(!leftoverLineShown(dialog));

    // A text put there by a program counts as a change too.
    dialog.control<QLineEdit>(1027)->setText(QStringLiteral("75"));
    // One file of 75 seconds fits into 100, and the other 25 go to the leftover line, which has to
    // reappear after the reset hid it.
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("1"));
    QCOMPARE(textOf(dialog, 1031), QStringLiteral("25"));
    QVERIFY(leftoverLineShown(dialog));
    QCOMPARE(t.messages.messages, QStringList{kResetting});
}

// The total is read back from its six-digit text as 123.457, whose "%f" text
// 123.457001 is itself above it: the dialog's own change gives the message again.
void SplitDdtByTimeDlgTest::aTotalShownWithSixDigitsResetsTwice() {
    // 1000 frames at this frequency last 123.456789 seconds, a length that six digits cannot show
    // exactly.
    DdtBuilder()
        .channels(1)
        .frequency(1000.0 / 123.456789)
        .patternFrames(1000)
        .writeTo(input().toStdString());
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1025), QStringLiteral("123.457"));
    // Half the length is taken from the unrounded value: half of the displayed 123.457 would be
    // 61.728500.
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("61.728394"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("2"));

    typeSeconds(dialog, QStringLiteral("200"));
    // Exactly two messages also show that the resetting comes to an end and does not go on
    // repeating itself.
    QCOMPARE(t.messages.messages, (QStringList{kResetting, kResetting}));
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("123.457001"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("1"));
    QVERIFY(!leftoverLineShown(dialog));
}

void SplitDdtByTimeDlgTest::resetRestoresHalfTheLengthAndTheNames() {
    writeHundredSeconds();
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    // The seconds, the base and the data path are all moved away from what Browse set, so that
    // each value checked after Reset must have been restored by it.
    typeSeconds(dialog, QStringLiteral("30"));
    dialog.control<QLineEdit>(1004)->setText(QStringLiteral("/elsewhere/custom"));
    t.dataPath.set(QStringLiteral("/other/"));

    dialog.control<QPushButton>(1045)->click();
    QCOMPARE(textOf(dialog, 1027), QStringLiteral("50.000000"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("2"));
    QVERIFY(!leftoverLineShown(dialog));
    // Reset derives the base and the data path again from the input path, so the typed base is
    // lost.
    QCOMPARE(textOf(dialog, 1004), path(QStringLiteral("rec")));
    QCOMPARE(t.dataPath.value(), folder());

    // With no input path, Reset empties the data path and the base.
    dialog.control<QLineEdit>(1001)->clear();
    dialog.control<QPushButton>(1045)->click();
    // The data path is emptied as well and does not keep the folder from the previous Reset.
    QCOMPARE(t.dataPath.value(), QString());
    QCOMPARE(textOf(dialog, 1004), QString());
    QCOMPARE(t.messages.messages, QStringList{});
    // The single request is the one Browse made at the start.
    QCOMPARE(t.files.requests.size(), 1);  // Reset asks for no file
}

void SplitDdtByTimeDlgTest::zeroSecondsAndAnEmptyInputStartNothing() {
    writeHundredSeconds();
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();

    // No input: nothing at all.
    dialog.control<QPushButton>(1006)->click();
    QCOMPARE(t.messages.messages, QStringList{});

    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    // Typing zero gives no message yet. It is refused when the run is started, and the figures
    // keep the 2 files from Browse until then.
    typeSeconds(dialog, QStringLiteral("0"));
    QCOMPARE(textOf(dialog, 1028), QStringLiteral("2"));  // zero changes no figure
    dialog.control<QPushButton>(1006)->click();
    QCOMPARE(t.messages.messages, QStringList{kZeroSeconds});
    // The input is still the sole file, so the refusal came before any output was created.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"rec.ddt"});
    // Reset (1045) and the seconds (1027) are on this list because a run locks them too.
    for (int id : {1006, 1002, 1, 1045, 1027}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
}

void SplitDdtByTimeDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("seconds");
    QTest::addColumn<bool>("keepBase");  // false: the base is emptied before the run
    QTest::addColumn<int>("files");
    // 100 seconds give three files of 30 and one with the last 10, so four are written.
    QTest::newRow("30 s: three files and a leftover") << "30" << 30.0f << true << 4;
    // 100 / 50 leaves nothing over, so there are just two files. The emptied base makes their
    // names start with the input path and 0.
    QTest::newRow("50 s with an empty base") << "50" << 50.0f << false << 2;
    // The number is read up to the first character that does not belong to it, so 12.5abc counts
    // as 12.5 and gives 100 / 12.5 = 8 files.
    QTest::newRow("fractional seconds") << "12.5abc" << 12.5f << true << 8;
}

// The operation runs directly first, its files are kept in memory and removed, and then the dialog
// has to produce the same names and bytes from the same input.
void SplitDdtByTimeDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites() {
    QFETCH(QString, typed);
    QFETCH(float, seconds);
    QFETCH(bool, keepBase);
    QFETCH(int, files);
    // The recording starts ten seconds before midnight, so the split has to cope with a change of
    // day: the second interval of 30 seconds begins at 00:00:20 on 31 December.
    DdtBuilder()
        .channels(3)
        .frequency(1000)
        .startTime(2026, 12, 30, 23, 59, 50)
        .patternFrames(100000)
        .writeTo(input().toStdString());
    // The base is worked out here and handed to the direct run in both cases. In the row with an
    // empty base this tests the dialog's own fallback against a known name.
    const QString base = keepBase ? path(QStringLiteral("rec")) : input() + "0";

    SplitDdtByTimeParams params;
    params.inputPath = input().toStdString();
    params.baseOutputName = base.toStdString();
    params.secondsPerFile = seconds;
    RecordingHost direct;
    QCOMPARE(SplitDdtByTime(params).run(direct), kwx::RunResult::Completed);
    QVERIFY(direct.messages.empty());
    const auto expected = filesInFolder(QStringLiteral("rec.ddt"));
    QCOMPARE(int(expected.size()), files);
    // Without this removal, files left by the direct run could pass for output of the dialog.
    for (const auto& [name, bytes] : expected) QVERIFY(QFile::remove(path(name)));

    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    typeSeconds(dialog, typed);
    // The base is cleared after Browse, because Browse would fill it in again.
    if (!keepBase) dialog.control<QLineEdit>(1004)->clear();
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, QStringList{});
    QVERIFY(filesInFolder(QStringLiteral("rec.ddt")) == expected);
    QCOMPARE(textOf(dialog, 1004), base);
    QCOMPARE(textOf(dialog, 1027), typed);  // the run keeps the seconds entered
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 100);
    for (int id : {1006, 1002, 1, 1045, 1027}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

void SplitDdtByTimeDlgTest::anInputGoneSinceBrowseIsReportedTwice() {
    writeHundredSeconds();
    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    // The figures are set while the file still exists, so the run starts with valid seconds and
    // fails just because the input is gone.
    typeSeconds(dialog, QStringLiteral("30"));
    QVERIFY(QFile::remove(input()));

    dialog.control<QPushButton>(1006)->click();
    const QString cannotOpen = QStringLiteral("Cannot open original data file '%1'").arg(input());
    // Both messages come from the one click on 1006, as Browse had opened the file without
    // complaint. The list fixes their number, so a single message would fail as well.
    QCOMPARE(t.messages.messages, (QStringList{cannotOpen, cannotOpen}));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{});
    for (int id : {1006, 1002, 1, 1045, 1027}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Ten files of 10 s: the click is queued when the third is written and reaches
// Cancel when the run lets events through; the files written so far stay.
void SplitDdtByTimeDlgTest::cancelClickedDuringTheRunKeepsTheFilesWritten() {
    writeHundredSeconds();
    SplitDdtByTimeParams params;
    params.inputPath = input().toStdString();
    params.baseOutputName = stdPath(QStringLiteral("rec"));
    params.secondsPerFile = 10.0f;
    RecordingHost direct;
    QCOMPARE(SplitDdtByTime(params).run(direct), kwx::RunResult::Completed);
    // This one is not const because it is cut down to the first three files at the end.
    auto expected = filesInFolder(QStringLiteral("rec.ddt"));
    QCOMPARE(expected.size(), size_t{10});
    for (const auto& [name, bytes] : expected) QVERIFY(QFile::remove(path(name)));

    TestDialogContext t;
    CSplitDDTByTimeDlg dialog(t.context);
    dialog.show();
    t.files.answer(input());
    dialog.control<QPushButton>(1002)->click();
    typeSeconds(dialog, QStringLiteral("10"));

    auto* cancel = dialog.control<QPushButton>(1015);
    int cancelClicks = 0;
    connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    bool posted = false;
    QList<bool> enabledAtClick;  // 1006, 1002, 1, 1045, 1027, 1015
    bool waitCursorAtClick = false;
    auto* progress = dialog.control<QProgressBar>(1007);
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        // With ten equal files each one adds 10 percent, so the bar reaches 30 with the third. The
        // posted flag keeps the later values from queuing another click.
        if (posted || value < 30) return;
        posted = true;
        // The order of the ids has to match the list of expected states after the run, where
        // Cancel (1015) comes last as the one enabled control.
        for (int id : {1006, 1002, 1, 1045, 1027, 1015}) {
            enabledAtClick << dialog.control(id)->isEnabled();
        }
        waitCursorAtClick = waitCursorOn();
        // The click is queued and not made on the spot, so it takes the way of a real one: it
        // waits until the run handles events.
        postClick(cancel);
    });
    dialog.control<QPushButton>(1006)->click();

    QVERIFY(posted);
    QCOMPARE(cancelClicks, 1);
    QCOMPARE(enabledAtClick, (QList<bool>{false, false, false, false, false, true}));
    QVERIFY(waitCursorAtClick);
    QCOMPARE(t.messages.messages, QStringList{});

    // Files 1 to 3 as the whole run writes them, and no more.
    expected.erase(expected.upper_bound(QStringLiteral("rec_003.ddt")), expected.end());
    // The names sort in the order of the files because their numbers are padded to three digits,
    // so erasing everything after rec_003.ddt leaves files 1 to 3. Equality then shows that the
    // third is complete and that no part of a fourth exists.
    QVERIFY(filesInFolder(QStringLiteral("rec.ddt")) == expected);
    // The bar returns to 0 after a cancelled run, although three files were finished.
    QCOMPARE(progress->value(), 0);
    for (int id : {1006, 1002, 1, 1045, 1027}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

// The generated main runs the slots in the order of their declaration. The moc file included below
// holds the meta-object code for the class defined in this source file.
QTEST_MAIN(SplitDdtByTimeDlgTest)
#include "split_ddt_by_time_dlg_test.moc"
