// Dialog 129: its controls, the enabling rule, field checks, the Browse
// buttons and a run through the buttons against the operation itself.

#include "app/save_subset_dlg.h"
#include "app/file_filters.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "tests/support/kwx_builder.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using kwx::SaveSubsetParams;
using kwx::app::CSaveSubsetDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectRequests;
using kwx::app::test::kKwxFilter;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::shownText;
using kwx::app::test::TestDialogContext;
using kwx::test::KwxBuilder;
using kwx::test::readFileBytes;

namespace {

// Ticks per second for every timestamp in the test recordings. The tests give ranges in seconds,
// so a range start of 2.0 stands for tick 80000.
constexpr int kTickRate = 40000;

// Spikes every quarter second over 10 s, events every second, a continuous block now and then.
KwxBuilder recording() {
    KwxBuilder builder;
    builder.tickRate(kTickRate).spikeChannels(3).eventChannels(2).slowChannels(1);
    // Spikes land at i * 10000 ticks, from 0 up to 390000 for i = 39, which is 9.75 s. The whole
    // recording therefore fits in the dialog's opening range of 0 to 100 s.
    for (int i = 0; i < 40; ++i) {
        const int64_t t = static_cast<int64_t>(i) * kTickRate / 4;
        // The channel cycles through 1 to 3 and the unit argument through -1 to 2. The first
        // sample is i itself, so no two spikes hold the same waveform and a lost or misplaced one
        // shows up in a byte comparison.
        builder.spike(static_cast<int16_t>(1 + i % 3), static_cast<int16_t>(i % 4 - 1), t,
                      {static_cast<int16_t>(i), -2, 3, -4});
        // Events sit 5 ticks and continuous blocks 9 ticks after a spike, so no two records share
        // a timestamp. At i = 8, for example, they fall at 80000, 80005 and 80009.
        if (i % 4 == 0) builder.event(static_cast<int16_t>(1 + i % 2), t + 5);
        if (i % 8 == 0) builder.continuous(0, t + 9, {1, 2, 3, 4, 5, 6});
    }
    return builder;
}

}  // namespace

// Every test builds its own TestDialogContext and dialog, so no dialog state carries over from one
// test to the next. Controls are reached by number, file chooser answers are given before the
// click that asks for them, and messages gather in a list that is compared as a whole, so an extra
// message fails a test too. Where a file is written, the expected bytes come from running the
// operation directly with equal parameters. Qt Test runs a slot ending in _data first, then its
// partner once per row.
class SaveSubsetDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void enablingFollowsTheMode();
    void aBadSizeKeepsTheModeAsItWas();
    void takingStopsAtTheFirstBadField_data();
    void takingStopsAtTheFirstBadField();
    void browseButtons();
    void runThroughTheButtonsWritesWhatTheOperationWrites_data();
    void runThroughTheButtonsWritesWhatTheOperationWrites();
    void runDisablesItsButtonsAndShowsTheWaitCursor();
    void runGoesOnAfterABadField();
    void aSizeThatIsNotAnIntegerKeepsTheSizeItHad_data();
    void aSizeThatIsNotAnIntegerKeepsTheSizeItHad();
    void f1OpensHelp();
};

void SaveSubsetDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save a subset of a kwx file"));
    // The edit fields appear here with their opening values as text: 10 for the size, 0 and 100
    // for the range. Later tests count on these as what a field falls back to when its new text is
    // refused.
    const QList<std::pair<int, QString>> controls{
        {1001, ""},
        {1002, "Browse..."},
        {1018, "Save the first"},
        {1003, "10"},
        {1020, "Split into 2 files"},
        {1019, "Save the data from the time range:"},
        {1008, "0"},
        {1009, "100"},
        {1042, "Subtract range start from all timestamps"},
        {1004, ""},
        {1005, "Browse..."},
        {1006, "Save a subset now!"},
        {2, "Close"},
    };
    for (const auto& [id, expected] : controls) {
        // Checked before the text is read, so a missing control is reported by its number.
        QVERIFY2(dialog.control(id), qPrintable(QString::number(id)));
        QCOMPARE(shownText(dialog.control(id)), expected);
    }
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // findChildren follows the order in which widgets were created. Sorting makes the comparison
    // depend on the label texts alone.
    labels.sort();
    QCOMPARE(labels, (QStringList{"From (sec):", "MB of the original file",
                                  "Original KWX file:", "Save subset As:", "To (sec):"}));

    QVERIFY(dialog.control<QRadioButton>(1019)->isChecked());
    QVERIFY(!dialog.control<QRadioButton>(1018)->isChecked());
    QVERIFY(!dialog.control<QCheckBox>(1042)->isChecked());
    QVERIFY(!dialog.control<QCheckBox>(1020)->isChecked());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 50);
    QCOMPARE(progress->value(), 0);
    QCOMPARE(t.messages.messages, QStringList{});
}

void SaveSubsetDlgTest::enablingFollowsTheMode() {
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    // A child of a hidden window counts as not visible, so without this call the visibility check
    // on 1020 would pass whatever the dialog did.
    dialog.show();
    // The range fields and the shift box are enabled together, and the size field exactly when
    // they are not. Control 1020 stays disabled and hidden in both modes.
    auto expectMode = [&](bool timeRange) {
        QCOMPARE(dialog.control(1008)->isEnabled(), timeRange);
        QCOMPARE(dialog.control(1009)->isEnabled(), timeRange);
        QCOMPARE(dialog.control(1042)->isEnabled(), timeRange);
        QCOMPARE(dialog.control(1003)->isEnabled(), !timeRange);
        QVERIFY(!dialog.control(1020)->isEnabled());
        QVERIFY(!dialog.control(1020)->isVisible());
    };
    expectMode(true);
    // click() emits clicked as a user's press would, while setChecked() would only change the
    // state and emit toggled.
    dialog.control<QRadioButton>(1018)->click();
    expectMode(false);
    dialog.control<QRadioButton>(1019)->click();
    expectMode(true);
    QCOMPARE(t.messages.messages, QStringList{});
}

void SaveSubsetDlgTest::aBadSizeKeepsTheModeAsItWas() {
    // The radio group is taken after the size: a bad size stops the taking
    // before it, so the mode and the enabling stay as they were.
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    // The size still reads 10 here, so this click is taken in full and the dialog is in size mode
    // before the bad text goes in.
    dialog.control<QRadioButton>(1018)->click();
    dialog.control<QLineEdit>(1003)->setText(QStringLiteral("ten"));
    dialog.control<QRadioButton>(1019)->click();
    QCOMPARE(t.messages.messages, QStringList{"Please enter an integer."});
    // Still the enabling of size mode, although 1019 was the button clicked last.
    QVERIFY(dialog.control(1003)->isEnabled());
    QVERIFY(!dialog.control(1008)->isEnabled());

    dialog.control<QLineEdit>(1003)->setText(QStringLiteral("3"));
    // With a readable size the same click now gets as far as the radio group, and the enabling
    // changes over.
    dialog.control<QRadioButton>(1019)->click();
    QVERIFY(!dialog.control(1003)->isEnabled());
    QVERIFY(dialog.control(1008)->isEnabled());
}

void SaveSubsetDlgTest::takingStopsAtTheFirstBadField_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("messages");
    // What the fields show once Browse has written the stored values back. The fields are taken in
    // the order size, start, end, shift. Those before the bad one show their new value, and the
    // bad one and those after it return to 10, 0, 100 and off.
    QTest::addColumn<QStringList>("shownAfterBrowse");  // 1003, 1008, 1009, 1042
    const QStringList integer{"Please enter an integer."};
    const QStringList number{"Please enter a number."};

    QTest::newRow("bad size") << "x"
                              << "5"
                              << "6" << integer << QStringList{"10", "0", "100", "off"};
    QTest::newRow("bad start") << "20"
                               << "x"
                               << "6" << number << QStringList{"20", "0", "100", "off"};
    // An empty field is not read as zero: it is refused like any other text that is no number.
    // Size and start come earlier and are kept, so 20 and 5 show, while the end goes back to 100
    // and the shift box to off.
    QTest::newRow("bad end") << "20"
                             << "5"
                             << "" << number << QStringList{"20", "5", "100", "off"};
    QTest::newRow("all good") << "20"
                              << "5"
                              << "6" << QStringList{} << QStringList{"20", "5", "6", "on"};
    // Blanks at either end are accepted, and so is an exponent. The fields are rewritten from the
    // stored numbers, which is why "6.5e0 " comes back as 6.5.
    QTest::newRow("blanks around")
        << " 20 "
        << " 5"
        << "6.5e0 " << QStringList{} << QStringList{"20", "5", "6.5", "on"};
    // The text has to be a number as a whole; leading digits are not enough. Reading 20 out of "20
    // MB" would show 20 here instead of 10.
    QTest::newRow("size with a unit") << "20 MB"
                                      << "5"
                                      << "6" << integer << QStringList{"10", "0", "100", "off"};
    QTest::newRow("size a fraction") << "2.5"
                                     << "5"
                                     << "6" << integer << QStringList{"10", "0", "100", "off"};
    QTest::newRow("start with a unit") << "20"
                                       << "5s"
                                       << "6" << number << QStringList{"20", "0", "100", "off"};
    // The decimal separator is a point. "6,5" is refused rather than read as 6, so the end stays
    // at 100.
    QTest::newRow("end with a decimal comma")
        << "20"
        << "5"
        << "6,5" << number << QStringList{"20", "5", "100", "off"};
}

void SaveSubsetDlgTest::takingStopsAtTheFirstBadField() {
    QFETCH(QString, size);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, shownAfterBrowse);
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    // The dialog opens in time range mode, where this field is disabled, yet setText() still works
    // on it. The size is taken in that mode as well, so a bad one raises its message and stops the
    // start and end from being taken.
    dialog.control<QLineEdit>(1003)->setText(size);
    dialog.control<QLineEdit>(1008)->setText(start);
    dialog.control<QLineEdit>(1009)->setText(end);
    dialog.control<QCheckBox>(1042)->setChecked(true);

    // Browse takes the fields; choosing a file shows them again.
    t.files.answer(path(QStringLiteral("in.kwx")));
    dialog.control<QPushButton>(1002)->click();

    // QTEST fetches the expected value from the named column itself, so there is no QFETCH for
    // messages.
    QTEST(t.messages.messages, "messages");
    // A bad field does not stop Browse: the chooser still opens and its answer is stored, in the
    // rows with a message too.
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), path(QStringLiteral("in.kwx")));
    QCOMPARE(dialog.control<QLineEdit>(1003)->text(), shownAfterBrowse[0]);
    QCOMPARE(dialog.control<QLineEdit>(1008)->text(), shownAfterBrowse[1]);
    QCOMPARE(dialog.control<QLineEdit>(1009)->text(), shownAfterBrowse[2]);
    QCOMPARE(dialog.control<QCheckBox>(1042)->isChecked(), shownAfterBrowse[3] == "on");
}

void SaveSubsetDlgTest::browseButtons() {
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CSaveSubsetDlg dialog(t.context);

    // Cancelled: nothing changes.
    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QString());
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    t.files.answer(QStringLiteral("/rec/day1/a.kwx"));
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QStringLiteral("/rec/day1/a.kwx"));
    // Choosing an input file moves the data path to that file's folder, with the trailing slash
    // kept.
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day1/"));

    t.files.answer(QStringLiteral("/out/b.kwx"));
    dialog.control<QPushButton>(1005)->click();
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QStringLiteral("/out/b.kwx"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day1/"));  // outputs leave it alone

    using Kind = ScriptedFileChooser::Kind;
    // The cancelled request counts as well, hence two Open entries before the Save.
    expectRequests(t.files.requests, {{Kind::Open, kKwxFilter, "kwx"},
                                      {Kind::Open, kKwxFilter, "kwx"},
                                      {Kind::Save, kKwxFilter, "kwx"}});
    QCOMPARE(t.messages.messages, QStringList{});
}

void SaveSubsetDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites_data() {
    QTest::addColumn<bool>("sizeMode");
    QTest::addColumn<int>("sizeMb");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("shift");
    // The range starts exactly on a spike, since 2.0 s is tick 80000 and i = 8. Whether such a
    // spike belongs to the subset is left to the operation; the dialog only has to give the same
    // result.
    QTest::newRow("time range") << false << 10 << 2.0 << 5.5 << false;
    QTest::newRow("time range, shifted") << false << 10 << 2.0 << 5.5 << true;
    // A reversed range is no error: the run has to complete without a message and write what the
    // operation writes.
    QTest::newRow("start after end") << false << 10 << 6.0 << 1.0 << false;
    QTest::newRow("first MB") << true << 1 << 0.0 << 0.0 << false;
    QTest::newRow("first 0 MB") << true << 0 << 0.0 << 0.0 << false;
}

void SaveSubsetDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites() {
    QFETCH(bool, sizeMode);
    QFETCH(int, sizeMb);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, shift);
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());

    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    dialog.show();
    t.files.answer(source);
    dialog.control<QPushButton>(1002)->click();
    t.files.answer(path(QStringLiteral("part.kwx")));
    dialog.control<QPushButton>(1005)->click();
    dialog.control<QRadioButton>(sizeMode ? 1018 : 1019)->click();
    // Set in both modes, because the size is taken whichever mode is chosen.
    dialog.control<QLineEdit>(1003)->setText(QString::number(sizeMb));
    // In size mode the range fields are disabled and keep their opening 0 and 100. The parameters
    // for the direct run below use the same two numbers.
    if (!sizeMode) {
        dialog.control<QLineEdit>(1008)->setText(QString::number(start));
        dialog.control<QLineEdit>(1009)->setText(QString::number(end));
        dialog.control<QCheckBox>(1042)->setChecked(shift);
    }
    dialog.control<QPushButton>(1006)->click();

    SaveSubsetParams params;
    params.sourcePath = source.toStdString();
    params.destinationPath = stdPath(QStringLiteral("expected.kwx"));
    params.mode = sizeMode ? kwx::SubsetMode::FirstMegabytes : kwx::SubsetMode::TimeRange;
    params.sizeLimitMb = sizeMb;
    params.rangeStartSeconds = sizeMode ? 0.0 : start;
    params.rangeEndSeconds = sizeMode ? 100.0 : end;
    params.shiftTimestamps = shift;
    // The direct run writes to a file of its own, so the two outputs can be compared. Its result
    // is checked first; otherwise two runs that both failed could pass as equal.
    const auto direct = kwx::app::test::runSaveSubsetDirectly(params);
    QCOMPARE(direct.result, kwx::RunResult::Completed);

    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(readFileBytes(stdPath(QStringLiteral("part.kwx"))),
             readFileBytes(params.destinationPath));
    // Set by the Browse for the source file.
    QCOMPARE(t.dataPath.value(), folder());
    // The bar is back at its minimum after a run rather than left full.
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    for (int id : {1006, 1002, 1005, 2}) QVERIFY(dialog.control(id)->isEnabled());
    // overrideCursor() is null only when every cursor that was set has been restored, so this also
    // catches a wait cursor pushed twice and popped once.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

void SaveSubsetDlgTest::runDisablesItsButtonsAndShowsTheWaitCursor() {
    const QString source = path(QStringLiteral("rec.kwx"));
    KwxBuilder builder = recording();
    // Tick 440000 is 11 s, after the last regular spike at 9.75 s. The run has therefore written
    // the ordinary records before it meets this one and fails with a message.
    builder.spike(777, 0, kTickRate * 11, {1, 2, 3, 4});  // no such channel, in the range
    builder.writeTo(source.toStdString());

    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    dialog.show();
    QList<bool> enabledDuringRun;
    bool waitCursorDuringRun = false;
    // The message is raised while the run is still going, which gives the test a moment to look at
    // the dialog from inside it.
    t.messages.onMessage = [&](const QString&) {
        for (int id : {1006, 1002, 1005, 2}) enabledDuringRun << dialog.control(id)->isEnabled();
        waitCursorDuringRun = QGuiApplication::overrideCursor() &&
                              QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        dialog.reject();  // the user cannot close the dialog meanwhile
    };
    dialog.control<QLineEdit>(1001)->setText(source);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("part.kwx")));
    dialog.control<QPushButton>(1006)->click();

    // Only the paths are filled in. The remaining defaults have to agree with the values the
    // dialog opens with, or the two outputs would differ.
    SaveSubsetParams params;
    params.sourcePath = source.toStdString();
    params.destinationPath = stdPath(QStringLiteral("expected.kwx"));
    const auto direct = kwx::app::test::runSaveSubsetDirectly(params);
    QCOMPARE(direct.result, kwx::RunResult::Failed);
    QCOMPARE(t.messages.messages, direct.messages);
    // Exactly four entries, one per button, so this also shows that a single message was raised; a
    // second would have added four more.
    QCOMPARE(enabledDuringRun, (QList<bool>{false, false, false, false}));
    QVERIFY(waitCursorDuringRun);
    // The reject() made during the run had no effect.
    QVERIFY(dialog.isVisible());

    for (int id : {1006, 1002, 1005, 2}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // A failed run leaves its partial output behind, and that has to match the direct run as well.
    QCOMPARE(readFileBytes(stdPath(QStringLiteral("part.kwx"))),
             readFileBytes(params.destinationPath));
}

void SaveSubsetDlgTest::runGoesOnAfterABadField() {
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    dialog.control<QLineEdit>(1001)->setText(source);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("part.kwx")));
    dialog.control<QLineEdit>(1008)->setText(QStringLiteral("3"));
    dialog.control<QLineEdit>(1009)->setText(QStringLiteral("soon"));
    dialog.control<QCheckBox>(1042)->setChecked(true);  // after the bad field: not taken
    dialog.control<QPushButton>(1006)->click();
    // One message for the bad field and none from the run that follows it.
    QCOMPARE(t.messages.messages, QStringList{"Please enter a number."});

    SaveSubsetParams params;  // start taken; end and shift as they were
    params.sourcePath = source.toStdString();
    params.destinationPath = stdPath(QStringLiteral("expected.kwx"));
    // From 3 s to the unchanged end of 100 s. Had the run used the old start of 0, the records
    // before tick 120000 would be in the file and the bytes would differ.
    params.rangeStartSeconds = 3.0;
    QCOMPARE(kwx::app::test::runSaveSubsetDirectly(params).result, kwx::RunResult::Completed);
    QCOMPARE(readFileBytes(stdPath(QStringLiteral("part.kwx"))),
             readFileBytes(params.destinationPath));
}

void SaveSubsetDlgTest::aSizeThatIsNotAnIntegerKeepsTheSizeItHad_data() {
    QTest::addColumn<QString>("size");
    // Each row begins with 0 on purpose. With "10abc", a reading of the leading digits would give
    // 10, the same as the size that is kept, and the test could not tell them apart.
    QTest::newRow("a fraction") << "0.5";
    QTest::newRow("letters after the digits") << "0abc";
    QTest::newRow("a decimal comma") << "0,5";
}

// Read by its leading part, each of these would save the first 0 MB: the
// header alone. The size keeps its 10 MB, which holds the whole recording.
void SaveSubsetDlgTest::aSizeThatIsNotAnIntegerKeepsTheSizeItHad() {
    QFETCH(QString, size);
    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());
    TestDialogContext t;
    CSaveSubsetDlg dialog(t.context);
    // Clicked while the size is still a valid 10. After the bad text is in, the click would raise
    // a message of its own and the mode would not be taken.
    dialog.control<QRadioButton>(1018)->click();
    dialog.control<QLineEdit>(1001)->setText(source);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("part.kwx")));
    dialog.control<QLineEdit>(1003)->setText(size);
    dialog.control<QPushButton>(1006)->click();
    QCOMPARE(t.messages.messages, QStringList{"Please enter an integer."});

    SaveSubsetParams params;
    params.sourcePath = source.toStdString();
    params.destinationPath = stdPath(QStringLiteral("expected.kwx"));
    params.mode = kwx::SubsetMode::FirstMegabytes;
    params.sizeLimitMb = 10;
    QCOMPARE(kwx::app::test::runSaveSubsetDirectly(params).result, kwx::RunResult::Completed);
    QCOMPARE(readFileBytes(stdPath(QStringLiteral("part.kwx"))),
             readFileBytes(params.destinationPath));
    // Ties the result to the source and not only to the direct run: the kept limit of 10 MB cuts
    // nothing off this small recording.
    QCOMPARE(QFileInfo(path(QStringLiteral("part.kwx"))).size(), QFileInfo(source).size());
}

void SaveSubsetDlgTest::f1OpensHelp() {
    const QString page = path(QStringLiteral("kwxutil.html"));
    // An empty file is enough, since the test looks only at the address that is opened.
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TestDialogContext t(page);
    CSaveSubsetDlg dialog(t.context);
    dialog.show();
    // The key goes to an edit field rather than to the dialog, so help has to open while the user
    // is typing in a control.
    QTest::keyClick(dialog.control(1009), Qt::Key_F1);
    QCOMPARE(t.openedUrls, QList<QUrl>{QUrl::fromLocalFile(page)});
}

// Supplies main() with the application object that widgets need before they are created. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SaveSubsetDlgTest)
#include "save_subset_dlg_test.moc"
