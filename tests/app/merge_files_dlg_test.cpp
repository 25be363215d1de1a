// Dialog 130: its controls, the gap check, choosing the files (order, sort
// keys, the answer limit, the data path), and merges through the buttons
// against the operation itself.

#include "app/merge_files_dlg.h"
#include "app/multi_select_answer.h"
#include "operations/internal/merge_list_order.h"
#include "operations/merge_file_list.h"
#include "operations/merge_files.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "tests/support/kwx_builder.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using kwx::MergeFiles;
using kwx::MergeFilesParams;
using kwx::app::CMergeFilesDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectControls;
using kwx::app::test::ExpectedRequest;
using kwx::app::test::expectRequests;
using kwx::app::test::kKwxFilter;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::TestDialogContext;
using kwx::app::test::waitCursorOn;
using kwx::test::KwxBuilder;
using kwx::test::readFileBytes;

namespace {

// At 40,000 ticks a second the spacing of kTickRate / 8 in recording() is 5,000 ticks, or an
// eighth of a second.
constexpr int kTickRate = 40000;
// The controls a merge disables while it copies.
const QList<int> kRunControls{1010, 1, 1008, 1005, 1011, 1012, 1013};

// A short recording: spikes on two channels, an event now and then, starting at `first`.
KwxBuilder recording(int64_t first, int16_t badUnitAt = -1) {
    // With the default badUnitAt of -1 no spike is spoiled, because i starts at 0 and never equals
    // it. The last of the twelve spikes lies 11 * 5,000 = 55,000 ticks after `first`, so a
    // recording covers a little under 1.4 seconds.
    KwxBuilder builder;
    builder.tickRate(kTickRate).spikeChannels(2).eventChannels(1).slowChannels(1);
    // Channels alternate between 1 and 2 while units cycle through 0, 1 and 2. Events join the
    // spikes at i = 0, 4 and 8, continuous blocks at i = 0 and 6. The offsets of 7 and 3 ticks
    // keep the three kinds from sharing a timestamp.
    for (int16_t i = 0; i < 12; ++i) {
        const int64_t t = first + int64_t{i} * kTickRate / 8;
        const int16_t unit = i == badUnitAt ? int16_t{-1} : static_cast<int16_t>(i % 3);
        builder.spike(static_cast<int16_t>(1 + i % 2), unit, t, {i, 2, -3, 4});
        if (i % 4 == 0) builder.event(1, t + 7);
        if (i % 6 == 0) builder.continuous(0, t + 3, {5, 6, 7});
    }
    return builder;
}

QListWidget* fileList(const CMergeFilesDlg& dialog) { return dialog.control<QListWidget>(1009); }

// Reads the number each row carries under Qt::UserRole, in row order. A row without a number there
// would come out as 0, because toInt() on an invalid QVariant gives 0.
QList<int> sortKeys(const CMergeFilesDlg& dialog) {
    QList<int> keys;
    for (int row = 0; row < fileList(dialog)->count(); ++row) {
        keys << fileList(dialog)->item(row)->data(Qt::UserRole).toInt();
    }
    return keys;
}

void setModificationTime(const QString& path, int64_t seconds) {
    // Access and modification time both get the whole second, with no nanoseconds. QVERIFY leaves
    // just this helper when it fails: the failure is recorded, but the calling test runs on.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Waits until the clock has moved on to the next whole second; returns it.
int64_t waitForNextSecond() {
    // Polling until the second changes puts the caller near the start of a fresh second, which
    // leaves nearly all of it for writing files whose times must fall within it.
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) QThread::msleep(5);
    QThread::msleep(30);  // file times come from a clock that may lag a tick behind
    // The clock is read again after the extra sleep, so the caller gets the second it is in now.
    // Callers compare it with the one they expect, and a machine that stalls past a second fails
    // there and not in a puzzling sort order.
    return std::time(nullptr);
}

// The operation takes std::string paths while the dialog and its chooser work with QString, so a
// direct run needs its inputs converted. The order is kept, because it is the order of the merge.
std::vector<std::string> stdPaths(const QStringList& paths) {
    std::vector<std::string> result;
    for (const QString& path : paths) result.push_back(path.toStdString());
    return result;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name. Controls are addressed by their numeric ids throughout, so a
// changed id breaks these tests even if the dialog looks the same.
class MergeFilesDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void theGapMustBeAnInteger_data();
    void theGapMustBeAnInteger();
    void selectFilesListsTheFilesInTheChoosersOrder();
    void sortingFollowsTheCreationTimeKeys();
    void answerLength_data();
    void answerLength();
    void aCancelledOrOverlongChoiceChangesNothing();
    void browseSetsTheOutputOnly();
    void mergeThroughTheButtonsWritesWhatTheOperationWrites_data();
    void mergeThroughTheButtonsWritesWhatTheOperationWrites();
    void mergeBeforeChoosingTriesToOpenTheInstructionLine();
    void aFailingMergeGivesItsControlsBack();
};

void MergeFilesDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Merge KWX files"));
    expectControls(dialog, {
                               {1008, "Select Files...", true},
                               {1011, "Sort files in chronological order", true},
                               {1004, "", true},
                               {1005, "Browse...", true},
                               {1012, "1", true},
                               {1013, "Add 'FileStart' and 'FileStop' events", true},
                               {1010, "Merge Files Now!", true},
                               {1, "Close", true},
                           });
    // Label texts are sorted before the comparison so that the order in which the children were
    // created does not matter. The whole list is compared, so an additional label fails the test
    // too.
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{"Gap between files (sec):", "Save the merged file as:"}));
    QVERIFY(dialog.control<QCheckBox>(1011)->isChecked());
    QVERIFY(dialog.control<QCheckBox>(1013)->isChecked());
    // Close is the default button here, not the merge button, so a merge is not what the Enter key
    // starts by default.
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());

    auto* list = fileList(dialog);
    QVERIFY(list);
    // Before a choice the list is not empty: its one row is the instruction itself. A merge
    // started in this state takes that row for a file path, which
    // mergeBeforeChoosingTriesToOpenTheInstructionLine pins down.
    QCOMPARE(dialog.fileListLines(),
             QStringList{"Press 'Select Files' button to choose the files you want to merge"});
    QCOMPARE(list->selectionMode(), QAbstractItemView::NoSelection);
    // Sorting by the widget would arrange rows by their text and undo the order the dialog gives
    // them, whether that is the chooser's or the one by creation time.
    QVERIFY(!list->isSortingEnabled());
    // The click goes to the viewport because an item view receives its mouse events there, and
    // visualItemRect() gives viewport coordinates. It proves by use what the selection mode above
    // says.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(list->selectedItems().isEmpty());

    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 1000);
    QCOMPARE(progress->value(), 0);
    QCOMPARE(t.messages.messages, QStringList{});
}

void MergeFilesDlgTest::theGapMustBeAnInteger_data() {
    QTest::addColumn<QString>("gap");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("gapShown");
    QTest::addColumn<bool>("markersShown");  // taken after the gap
    // A refused gap leaves the stored 1 in place and ends the taking of fields before the marker
    // box is read. That is why the box, unticked by the test, is expected to come back ticked in
    // each refused row.
    QTest::newRow("not a number") << "one" << QStringList{"Please enter an integer."} << "1"
                                  << true;
    QTest::newRow("empty") << "" << QStringList{"Please enter an integer."} << "1" << true;
    QTest::newRow("a fraction") << "1.5" << QStringList{"Please enter an integer."} << "1" << true;
    // A number followed by other text is refused as a whole. The numeric beginning does not count
    // here, unlike the seconds field of the split-by-time figures, where "12abc" is taken as 12.
    QTest::newRow("with a unit") << " 7 sec" << QStringList{"Please enter an integer."} << "1"
                                 << true;
    // Surrounding blanks are dropped: " 7 " is shown again as "7". The taking then reaches the
    // marker box, so its unticked state is kept.
    QTest::newRow("blanks around") << " 7 " << QStringList{} << "7" << false;
    // No lower bound is applied to the gap; -3 passes the check and is shown unchanged.
    QTest::newRow("negative") << "-3" << QStringList{} << "-3" << false;
}

void MergeFilesDlgTest::theGapMustBeAnInteger() {
    QFETCH(QString, gap);
    QFETCH(QString, gapShown);
    QFETCH(bool, markersShown);
    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    // The three fields are set to values that differ from the defaults, so the state after Browse
    // tells how far the taking got. Sorting stays unticked in every row because it is read before
    // the gap can stop anything.
    dialog.control<QCheckBox>(1011)->setChecked(false);  // taken before the gap
    dialog.control<QLineEdit>(1012)->setText(gap);
    dialog.control<QCheckBox>(1013)->setChecked(false);

    // Browse takes the fields; choosing a file shows them again.
    t.files.answer(path(QStringLiteral("out.kwx")));
    dialog.control<QPushButton>(1005)->click();

    // QTEST compares with the "messages" column of the current data row, which is why that column
    // has no QFETCH.
    QTEST(t.messages.messages, "messages");
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), path(QStringLiteral("out.kwx")));
    QVERIFY(!dialog.control<QCheckBox>(1011)->isChecked());
    QCOMPARE(dialog.control<QLineEdit>(1012)->text(), gapShown);
    QCOMPARE(dialog.control<QCheckBox>(1013)->isChecked(), markersShown);
}

void MergeFilesDlgTest::selectFilesListsTheFilesInTheChoosersOrder() {
    // The names are out of alphabetical order on purpose, so a list sorted by name would be
    // noticed. The third file is deliberately not written below.
    const QStringList chosen{path("c.kwx"), path("a.kwx"), path("gone.kwx"), path("b.kwx")};
    for (const QString& file : {chosen[0], chosen[1], chosen[3]}) {
        recording(0).writeTo(file.toStdString());
    }
    TestDialogContext t;
    // A starting value that differs from the test folder shows that the choice replaces the data
    // path.
    t.dataPath.set(QStringLiteral("/before/"));
    CMergeFilesDlg dialog(t.context);
    dialog.control<QCheckBox>(1011)->setChecked(false);

    t.files.answer(chosen);
    dialog.control<QPushButton>(1008)->click();

    // The file that is gone is left out without a word.
    QCOMPARE(dialog.fileListLines(), (QStringList{chosen[0], chosen[1], chosen[3]}));
    QList<int> expectedKeys;
    for (const QString& file : {chosen[0], chosen[1], chosen[3]}) {
        // The expected key comes from the same function the operation offers, so the test holds
        // whether or not the file system records a birth time. Dereferencing the result presumes
        // that the file exists, hence gone.kwx is skipped.
        expectedKeys << *kwx::creationTimeSortKey(file.toStdString());
    }
    QCOMPARE(sortKeys(dialog), expectedKeys);
    QCOMPARE(t.dataPath.value(), folder());
    QCOMPARE(t.messages.messages, QStringList{});

    // One click must lead to exactly one request, and it has to be the kind that allows several
    // files.
    expectRequests(t.files.requests, {{ScriptedFileChooser::Kind::OpenMany, kKwxFilter, "kwx"}});

    // The lines cannot be selected.
    for (int row = 0; row < fileList(dialog)->count(); ++row) {
        QVERIFY(!(fileList(dialog)->item(row)->flags() & Qt::ItemIsSelectable));
    }
}

void MergeFilesDlgTest::sortingFollowsTheCreationTimeKeys() {
    // Files made in three different seconds, chosen newest first. Where the
    // file system keeps no birth time the key is the last-write time, set to match.
    const QString early = path("early.kwx"), middle = path("middle.kwx"),
                  alsoMiddle = path("also-middle.kwx"), late = path("late.kwx");
    auto make = [](const QString& file, int64_t second) {
        // Writing comes first, since it would set the last-write time anew and wipe out the time
        // given to the file.
        recording(0).writeTo(file.toStdString());
        setModificationTime(file, second);
    };
    const int64_t first = waitForNextSecond();
    make(early, first);
    // Each group of files must really be made in the second its key names. If the wait ended in a
    // later one, the birth time and the expected key would disagree, so the test stops here.
    QCOMPARE(waitForNextSecond(), first + 1);
    make(middle, first + 1);
    make(alsoMiddle, first + 1);
    QCOMPARE(waitForNextSecond(), first + 2);
    make(late, first + 2);

    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    QVERIFY(dialog.control<QCheckBox>(1011)->isChecked());
    // The two files of the same second are separated by early.kwx and stand in the order middle,
    // also-middle. A sort by name as tie-breaker would swap them, so the comparison below shows
    // that the sort is stable.
    const QStringList chosen{late, middle, early, alsoMiddle};
    t.files.answer(chosen);
    dialog.control<QPushButton>(1008)->click();

    // Equal keys keep the chooser's order.
    QCOMPARE(dialog.fileListLines(), (QStringList{early, middle, alsoMiddle, late}));
    const auto key = [&](int64_t second) { return static_cast<int>(second); };
    QCOMPARE(sortKeys(dialog),
             (QList<int>{key(first), key(first + 1), key(first + 1), key(first + 2)}));

    // The sort flag counts when files are chosen; clicking it later re-sorts nothing.
    const QStringList before = dialog.fileListLines();
    dialog.control<QCheckBox>(1011)->click();
    QCOMPARE(dialog.fileListLines(), before);
    // The same choice made again with the box now unticked gives the chooser's order, late first.
    // This shows that the flag is read on each choice and that the earlier sorted order is not
    // remembered.
    t.files.answer(chosen);
    dialog.control<QPushButton>(1008)->click();
    QCOMPARE(dialog.fileListLines(), chosen);
    QCOMPARE(t.messages.messages, QStringList{});
}

void MergeFilesDlgTest::answerLength_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("length");
    // A single file is counted as the plain path: "/rec/a.kwx" has 10 characters and no separator
    // is added.
    QTest::newRow("one file: its full path") << QStringList{"/rec/a.kwx"} << 10;
    // With several files the folder is counted once, without its closing slash, and each name
    // costs its length plus one separator: "/rec" gives 4, "a.kwx" 5 + 1 and "bb.kwx" 6 + 1,
    // together 17.
    QTest::newRow("folder, then each name")
        << QStringList{"/rec/a.kwx", "/rec/bb.kwx"} << 4 + 6 + 7;
    // The root folder without its slash has no characters left, so just the two names with their
    // separators count: 6 + 6 = 12.
    QTest::newRow("files at the root") << QStringList{"/a.kwx", "/b.kwx"} << 0 + 6 + 6;
    // Without a folder nothing stands before the first name, and a single separator lies between
    // the two: 5 + 1 + 5 = 11.
    QTest::newRow("names without a folder") << QStringList{"a.kwx", "b.kwx"} << 5 + 1 + 5;
}

void MergeFilesDlgTest::answerLength() {
    QFETCH(QStringList, paths);
    QFETCH(int, length);
    QCOMPARE(kwx::app::multiSelectAnswerLength(paths), qsizetype{length});
}

void MergeFilesDlgTest::aCancelledOrOverlongChoiceChangesNothing() {
    recording(0).writeTo(stdPath("a.kwx"));
    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    t.files.answer(QStringList{path("a.kwx")});
    dialog.control<QPushButton>(1008)->click();
    // This state, one listed file and the data path on its folder, is the baseline. The cancelled
    // and the overlong choice below must both leave it as it is.
    QCOMPARE(dialog.fileListLines(), QStringList{path("a.kwx")});
    QCOMPARE(t.dataPath.value(), folder());

    t.files.cancel();
    dialog.control<QPushButton>(1008)->click();
    QCOMPARE(dialog.fileListLines(), QStringList{path("a.kwx")});
    QCOMPARE(t.dataPath.value(), folder());

    // "/long" and 99 names of 99 characters take 9,905 characters with their
    // separators; one more name of 93 fills the answer's 9,999, of 94 overflows it.
    auto choice = [](int lastNameLength) {
        QStringList paths;
        for (int i = 0; i < 99; ++i) {
            // The number is padded with zeros to 95 digits, which with ".kwx" makes a name of
            // exactly 99 characters. The 99 names then take 99 * 100 = 9,900 characters and
            // "/long" takes 5 more.
            paths << QStringLiteral("/long/%1.kwx").arg(i, 95, 10, QLatin1Char('0'));
        }
        paths << QStringLiteral("/long/") + QString(lastNameLength, QLatin1Char('z'));
        return paths;
    };
    // Checks the sum behind the two choices first: 9,905 + 93 + 1 separator = 9,999. If the
    // counting rule changes, this line fails before the dialog's limit is blamed.
    QCOMPARE(kwx::app::multiSelectAnswerLength(choice(93)), qsizetype{9999});

    // One character more makes 10,000. The dialog drops the whole answer without a message, just
    // as if the choice had been cancelled.
    t.files.answer(choice(94));
    dialog.control<QPushButton>(1008)->click();
    QCOMPARE(dialog.fileListLines(), QStringList{path("a.kwx")});
    QCOMPARE(t.dataPath.value(), folder());

    // Just fits: taken, and as none of these files exists the list ends up empty.
    t.files.answer(choice(93));
    dialog.control<QPushButton>(1008)->click();
    QCOMPARE(dialog.fileListLines(), QStringList{});
    // The data path follows an accepted answer even if none of its files exists, because it is
    // taken from the paths and does not depend on what ends up in the list.
    QCOMPARE(t.dataPath.value(), QStringLiteral("/long/"));
    QCOMPARE(t.messages.messages, QStringList{});
}

void MergeFilesDlgTest::browseSetsTheOutputOnly() {
    TestDialogContext t;
    // The output is chosen in another folder, "/out/", so a data path that followed the output
    // would show.
    t.dataPath.set(QStringLiteral("/rec/"));
    CMergeFilesDlg dialog(t.context);

    t.files.cancel();
    dialog.control<QPushButton>(1005)->click();
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QString());

    t.files.answer(QStringLiteral("/out/merged.kwx"));
    dialog.control<QPushButton>(1005)->click();
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QStringLiteral("/out/merged.kwx"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/"));
    QCOMPARE(dialog.fileListLines(), QStringList{CMergeFilesDlg::instructionLine()});
    // Both clicks must have asked for a file to save, the cancelled one included, so the expected
    // request is repeated twice.
    expectRequests(t.files.requests,
                   QList<ExpectedRequest>(2, {ScriptedFileChooser::Kind::Save, kKwxFilter, "kwx"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void MergeFilesDlgTest::mergeThroughTheButtonsWritesWhatTheOperationWrites_data() {
    // The first two columns are what the user enters, the next two what the operation must
    // receive. They differ in the row with the bad gap, where 1 and the ticked marker box survive
    // from the dialog's start.
    QTest::addColumn<QString>("gapText");
    QTest::addColumn<bool>("markers");
    QTest::addColumn<int>("gapRun");      // what the run gets
    QTest::addColumn<int>("markersRun");  //
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("defaults") << "1" << true << 1 << 1 << QStringList{};
    QTest::newRow("gap 0, no markers") << "0" << false << 0 << 0 << QStringList{};
    QTest::newRow("gap 30, markers") << "30" << true << 30 << 1 << QStringList{};
    // A bad gap stops the taking: the gap and the marker flag keep what they had.
    QTest::newRow("bad gap") << "later" << false << 1 << 1
                             << QStringList{"Please enter an integer."};
}

void MergeFilesDlgTest::mergeThroughTheButtonsWritesWhatTheOperationWrites() {
    QFETCH(QString, gapText);
    QFETCH(bool, markers);
    QFETCH(int, gapRun);
    QFETCH(int, markersRun);
    QFETCH(QStringList, messages);
    const QStringList inputs{path("first.kwx"), path("second.kwx"), path("third.kwx")};
    recording(0).writeTo(inputs[0].toStdString());
    // The second file starts at 200,000 ticks and the third at 40,000, so the timestamps do not
    // rise from file to file. The merge has to follow the list order, not the times inside the
    // files.
    recording(5 * kTickRate).writeTo(inputs[1].toStdString());
    recording(kTickRate).writeTo(inputs[2].toStdString());

    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    dialog.show();
    dialog.control<QCheckBox>(1011)->setChecked(false);
    t.files.answer(inputs);
    dialog.control<QPushButton>(1008)->click();
    t.files.answer(path("merged.kwx"));
    dialog.control<QPushButton>(1005)->click();
    // Gap and markers are entered after both choosers have run, because Browse takes the fields
    // itself. Entered earlier, a bad gap would be reported there and replaced by 1, and the merge
    // button would not meet it.
    dialog.control<QLineEdit>(1012)->setText(gapText);
    dialog.control<QCheckBox>(1013)->setChecked(markers);
    // The checks below read the output without waiting, so this click must not return before the
    // merge is over.
    dialog.control<QPushButton>(1010)->click();

    MergeFilesParams params;
    params.inputPaths = stdPaths(inputs);
    params.outputPath = stdPath("expected.kwx");
    params.gapSeconds = gapRun;
    params.addFileMarkers = markersRun != 0;
    // The reference file comes from the operation itself, run with the same inputs and the values
    // the dialog should have passed. Its output has its own name, so neither run can overwrite the
    // other's.
    const auto direct = kwx::app::test::runDirectly<MergeFiles>(params);
    QCOMPARE(direct.result, kwx::RunResult::Completed);

    QCOMPARE(t.messages.messages, messages);
    QCOMPARE(readFileBytes(stdPath("merged.kwx")), readFileBytes(params.outputPath));
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    // After a run the dialog has to be back in its resting state: controls enabled, progress at 0
    // and no override cursor left on the application.
    for (int id : kRunControls) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.fileListLines(), inputs);  // ready for another merge
}

void MergeFilesDlgTest::mergeBeforeChoosingTriesToOpenTheInstructionLine() {
    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    dialog.show();
    // Starts as true, the value the test does not want. Should the message hook not run at all,
    // the check below fails instead of passing by chance.
    bool waitCursorDuringMessage = true;
    QList<bool> enabledDuringMessage;
    t.messages.onMessage = [&](const QString&) {
        waitCursorDuringMessage = waitCursorOn();
        for (int id : kRunControls) enabledDuringMessage << dialog.control(id)->isEnabled();
    };
    dialog.control<QLineEdit>(1004)->setText(path("merged.kwx"));
    dialog.control<QPushButton>(1010)->click();

    // The instruction row goes to the operation like any other path, so its text, quotes included,
    // appears inside the quotes of the message.
    QCOMPARE(t.messages.messages,
             QStringList{"Cannot open data file 'Press 'Select Files' button to choose the "
                         "files you want to merge'"});
    // Refused in the sizing pass: no control was disabled, the output stays, empty.
    QVERIFY(!waitCursorDuringMessage);
    QCOMPARE(enabledDuringMessage, QList<bool>(kRunControls.size(), true));
    QVERIFY(QFileInfo::exists(path("merged.kwx")));
    // The output is opened before the inputs are sized, and this refusal does not remove it. A
    // merge that fails later, while copying, does remove its output, as the next test checks.
    QCOMPARE(QFileInfo(path("merged.kwx")).size(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void MergeFilesDlgTest::aFailingMergeGivesItsControlsBack() {
    const QStringList inputs{path("good.kwx"), path("unsorted.kwx")};
    recording(0).writeTo(inputs[0].toStdString());
    recording(0, 5).writeTo(inputs[1].toStdString());  // its sixth spike has unit -1

    TestDialogContext t;
    CMergeFilesDlg dialog(t.context);
    dialog.show();
    QList<bool> enabledDuringRun;
    bool waitCursorDuringRun = false;
    // The message arrives while the run is still going, which makes this hook the place to look at
    // the dialog in the middle of a merge. It notes the seven run controls first, then the output
    // edit and the list, nine values in that order.
    t.messages.onMessage = [&](const QString&) {
        for (int id : kRunControls) enabledDuringRun << dialog.control(id)->isEnabled();
        enabledDuringRun << dialog.control(1004)->isEnabled() << dialog.control(1009)->isEnabled();
        waitCursorDuringRun = waitCursorOn();
        dialog.reject();  // the user cannot close the dialog meanwhile
    };
    dialog.control<QCheckBox>(1011)->setChecked(false);
    t.files.answer(inputs);
    dialog.control<QPushButton>(1008)->click();
    dialog.control<QLineEdit>(1004)->setText(path("merged.kwx"));
    dialog.control<QPushButton>(1010)->click();

    MergeFilesParams params;
    params.inputPaths = stdPaths(inputs);
    params.outputPath = stdPath("expected.kwx");
    // The gap and marker settings stay at the defaults of MergeFilesParams. That is enough here,
    // because the failed run is compared by its message and not by a file.
    const auto direct = kwx::app::test::runDirectly<MergeFiles>(params);
    QCOMPARE(direct.result, kwx::RunResult::Failed);
    QCOMPARE(direct.messages.size(), 1);
    // Just the beginning is spelled out, since the position that follows depends on how the file
    // is laid out. The next line compares the full text against the direct run.
    QVERIFY(
        direct.messages[0].startsWith(QStringLiteral("Invalid unit number -1 at file position")));
    QCOMPARE(t.messages.messages, direct.messages);

    QList<bool> expectedDuringRun(kRunControls.size(), false);
    expectedDuringRun << true << true;  // the output edit and the list stay enabled
    QCOMPARE(enabledDuringRun, expectedDuringRun);
    QVERIFY(waitCursorDuringRun);
    // Still visible although the hook called reject() during the run: closing is ignored while a
    // merge is working.
    QVERIFY(dialog.isVisible());

    QVERIFY(!QFileInfo::exists(path("merged.kwx")));
    for (int id : kRunControls) QVERIFY(dialog.control(id)->isEnabled());
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// it, or the test does not link.
QTEST_MAIN(MergeFilesDlgTest)
#include "merge_files_dlg_test.moc"
