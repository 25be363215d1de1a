// Dialog 133: its controls, Browse with the names it derives, runs through the
// buttons against the operation itself, and Cancel during a run.

#include "app/split_ddt_by_channel_dlg.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "operations/split_ddt_by_channel.h"
#include "tests/support/ddt_builder.h"
#include "tests/support/recording_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <map>
#include <vector>

using kwx::SplitDdtByChannel;
using kwx::SplitDdtByChannelParams;
using kwx::app::CSplitDDTByChannelDlg;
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

QString textOf(const CSplitDDTByChannelDlg& dialog, int id) {
    return dialog.control<QLineEdit>(id)->text();
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. The tests drive the dialog by control id through a scripted context, and
// the runs compare its files with those of SplitDdtByChannel run directly. They count on a folder
// that starts empty: emptyOrMissingInput expects to find no file in it.
class SplitDdtByChannelDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void browseSetsTheDataPathAndTheBaseName_data();
    void browseSetsTheDataPathAndTheBaseName();
    void runThroughTheButtonsWritesWhatTheOperationWrites_data();
    void runThroughTheButtonsWritesWhatTheOperationWrites();
    void emptyOrMissingInput_data();
    void emptyOrMissingInput();
    void cancelClickedDuringTheRunStopsBetweenChunks();

private:
    // The same name is passed to filesInFolder, so that the input is left out of the outputs that
    // get counted, compared and removed.
    QString input() const { return path(QStringLiteral("rec.ddt")); }
};

void SplitDdtByChannelDlgTest::opensWithItsControlsAndInitialValues() {
    // The context is declared before the dialog that uses it, so it is destroyed after the dialog.
    TestDialogContext t;
    CSplitDDTByChannelDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Make separate DDT channel files"));
    // Each row gives the id, the text and whether the control is enabled. Cancel (1015) starts
    // disabled because no run is under way.
    expectControls(dialog, {
                               {1001, "", true},
                               {1002, "Browse...", true},
                               {1004, "", true},
                               {1006, "Create channel files now!", true},
                               {1015, "Cancel", false},
                               {1, "Close", true},
                           });
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);

    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // Sorting makes the comparison independent of the order in which the labels were created. The
    // expected list must therefore be kept in sorted order, and an added label fails the test too.
    labels.sort();
    QCOMPARE(labels, (QStringList{"Base Output File Name :", "Original DDT file:",
                                  "The following files will be created:\n"
                                  "  - a file named <base>_ch001.ddt for the data of channel 1\n"
                                  "  - a file named <base>_ch002.ddt for the data of channel 2, "
                                  "etc.\n"
                                  "where <base> is the Base Output File Name entered above"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void SplitDdtByChannelDlgTest::browseSetsTheDataPathAndTheBaseName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dataPath");
    QTest::newRow("ddt") << "/rec/day1/a.ddt"
                         << "/rec/day1/a"
                         << "/rec/day1/";
    // The cut is made at the last dot, so a.b.ddt loses .ddt and keeps a.b.
    QTest::newRow("last dot of the name") << "/rec/run.2/a.b.ddt"
                                          << "/rec/run.2/a.b"
                                          << "/rec/run.2/";
    // A dot in a folder name must not count as the start of an extension: cutting the whole path
    // at its last dot would give /rec/run here.
    QTest::newRow("no extension, dot in a folder") << "/rec/run.2/a"
                                                   << "/rec/run.2/a"
                                                   << "/rec/run.2/";
}

void SplitDdtByChannelDlgTest::browseSetsTheDataPathAndTheBaseName() {
    QFETCH(QString, chosen);
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CSplitDDTByChannelDlg dialog(t.context);
    // The base is filled in beforehand to show both halves of the rule: a cancelled Browse leaves
    // it alone, a chosen file overwrites it.
    dialog.control<QLineEdit>(1004)->setText(QStringLiteral("/typed/base"));

    // The chooser's answer has to be scripted before the click, because the click opens it at
    // once.
    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), QString());
    QCOMPARE(textOf(dialog, 1004), QStringLiteral("/typed/base"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    t.files.answer(chosen);
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), chosen);
    // QTEST compares with the column of the current row by its name, which is why base and
    // dataPath are not fetched above.
    QTEST(textOf(dialog, 1004), "base");
    QTEST(t.dataPath.value(), "dataPath");

    // Two requests are expected because the cancelled one is recorded as well.
    expectRequests(t.files.requests,
                   QList<ExpectedRequest>(2, {ScriptedFileChooser::Kind::Open, kDdtFilter, "ddt"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void SplitDdtByChannelDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites_data() {
    QTest::addColumn<QString>("typedBase");  // in the folder; empty: none
    QTest::addColumn<QString>("usedBase");
    QTest::newRow("base typed") << "out"
                                << "out";
    // With no base the operation appends 0 to the whole input path, extension included, so channel
    // 1 goes to rec.ddt0_ch001.ddt.
    QTest::newRow("empty base: the input path and 0") << ""
                                                      << "rec.ddt0";
}

// Three channels of 2500 frames: three files of 432 + 5000 bytes.
void SplitDdtByChannelDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites() {
    QFETCH(QString, typedBase);
    QFETCH(QString, usedBase);
    DdtBuilder().channels(3).frequency(1000).patternFrames(2500).writeTo(input().toStdString());

    SplitDdtByChannelParams params;
    params.inputPath = input().toStdString();
    // In the row without a base the parameter is left untouched, so the direct run uses the
    // operation's own fallback.
    if (!typedBase.isEmpty()) params.baseOutputName = stdPath(typedBase);
    RecordingHost direct;
    QCOMPARE(SplitDdtByChannel(params).run(direct), kwx::RunResult::Completed);
    QVERIFY(direct.messages.empty());
    const auto expected = filesInFolder(QStringLiteral("rec.ddt"));
    QCOMPARE(expected.size(), size_t{3});
    // The direct run's files are checked and then removed, so whatever is found after the click
    // was written by the dialog. Each holds 2500 samples of 2 bytes, the 5000 bytes after the
    // first 432.
    for (const auto& [name, bytes] : expected) {
        QVERIFY(name.startsWith(usedBase + "_ch00"));
        QCOMPARE(bytes.size(), size_t{432 + 5000});
        QVERIFY(QFile::remove(path(name)));
    }

    TestDialogContext t;
    CSplitDDTByChannelDlg dialog(t.context);
    dialog.show();
    // The path is set directly and not through Browse, which would fill in the base and spoil the
    // row that needs it empty.
    dialog.control<QLineEdit>(1001)->setText(input());
    if (!typedBase.isEmpty()) dialog.control<QLineEdit>(1004)->setText(path(typedBase));
    // click() returns when the run is over, so the results can be checked right after it.
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, QStringList{});
    QVERIFY(filesInFolder(QStringLiteral("rec.ddt")) == expected);
    // The dialog shows the base it really used: for an empty field that is the input path with 0
    // added.
    QCOMPARE(textOf(dialog, 1004), path(usedBase));
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 100);
    for (int id : {1006, 1002, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

void SplitDdtByChannelDlgTest::emptyOrMissingInput_data() {
    QTest::addColumn<QString>("typedInput");  // in the folder; empty: none
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty input: nothing at all") << "" << QStringList{};
    // The %1 stands for the full path, which the test fills in once the folder is known.
    QTest::newRow("missing input")
        << "missing.ddt" << QStringList{"Cannot open original data file '%1'"};
}

// A missing input still shows the base the run would have used.
void SplitDdtByChannelDlgTest::emptyOrMissingInput() {
    QFETCH(QString, typedInput);
    QFETCH(QStringList, messages);
    const QString inputPath = typedInput.isEmpty() ? QString() : path(typedInput);
    // QFETCH makes a local copy, so changing the messages here does not touch the row's data.
    for (QString& message : messages) message = message.arg(inputPath);
    const QString shownBase = inputPath.isEmpty() ? QString() : inputPath + "0";

    TestDialogContext t;
    CSplitDDTByChannelDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(inputPath);
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, messages);
    QCOMPARE(textOf(dialog, 1004), shownBase);
    // A missing input must not leave empty output files behind.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{});
    for (int id : {1006, 1002, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// An input of several chunks: the click is queued when the first chunk is
// written and reaches Cancel when the run lets events through. Every output
// keeps its header and the samples written so far: the beginning of what the
// whole run writes.
void SplitDdtByChannelDlgTest::cancelClickedDuringTheRunStopsBetweenChunks() {
    constexpr size_t kFrames = 3'000'000;  // 12 MB over two channels
    // With no frames asked for, the builder returns just what precedes the samples, so its size
    // tells where the samples start.
    std::vector<uint8_t> bytes = DdtBuilder().channels(2).bytes();
    const size_t headerSize = bytes.size();
    bytes.resize(headerSize + kFrames * 4);
    // The i / 7 term keeps the pattern from repeating every 256 bytes: index 432 gives 77, index
    // 688 gives 114. A chunk copied from the wrong place would thus show up in the comparison.
    for (size_t i = headerSize; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + i / 7);
    kwx::test::writeFileBytes(input().toStdString(), bytes);
    SplitDdtByChannelParams params;
    params.inputPath = input().toStdString();
    // The complete run uses another base, so its files can stay in the folder beside the cut ones.
    params.baseOutputName = stdPath(QStringLiteral("whole"));
    RecordingHost direct;
    QCOMPARE(SplitDdtByChannel(params).run(direct), kwx::RunResult::Completed);

    TestDialogContext t;
    CSplitDDTByChannelDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(input());
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("cut")));

    auto* cancel = dialog.control<QPushButton>(1015);
    int cancelClicks = 0;
    connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    bool posted = false;
    // The states are recorded in the slot and checked after the run, since a failing QVERIFY
    // inside the lambda would leave just the lambda and not the test.
    QList<bool> enabledAtClick;  // 1006, 1002, 1, 1015
    bool waitCursorAtClick = false;
    auto* progress = dialog.control<QProgressBar>(1007);
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        // Zero is no sign of written data, and posted keeps later progress from queuing a second
        // click.
        if (posted || value == 0) return;
        posted = true;
        for (int id : {1006, 1002, 1, 1015}) enabledAtClick << dialog.control(id)->isEnabled();
        waitCursorAtClick = waitCursorOn();
        dialog.reject();  // Escape meanwhile does not close the dialog
        postClick(cancel);
    });
    dialog.control<QPushButton>(1006)->click();

    QVERIFY(posted);
    QCOMPARE(cancelClicks, 1);
    QCOMPARE(enabledAtClick, (QList<bool>{false, false, false, true}));
    QVERIFY(waitCursorAtClick);
    QCOMPARE(t.messages.messages, QStringList{});
    // A cancelled run puts the bar back to 0, whereas a completed one leaves it at 100.
    QCOMPARE(progress->value(), 0);
    for (int id : {1006, 1002, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());

    qint64 cutSize = -1;
    for (int channel : {1, 2}) {
        // The channel is padded to three digits, so 1 gives _ch001.ddt.
        const QString suffix = QStringLiteral("_ch%1.ddt").arg(channel, 3, 10, QLatin1Char('0'));
        const auto whole = readFileBytes(stdPath("whole" + suffix));
        const auto cut = readFileBytes(stdPath("cut" + suffix));
        QCOMPARE(whole.size(), size_t{432 + 2 * kFrames});
        // More than 432 bytes means samples were written before the stop, and fewer than the whole
        // means it did stop. This check must come before std::equal, which reads as many bytes
        // from whole as cut has.
        QVERIFY(cut.size() > 432 && cut.size() < whole.size());
        QVERIFY(std::equal(cut.begin(), cut.end(), whole.begin()));
        if (cutSize >= 0) QCOMPARE(qint64(cut.size()), cutSize);  // every channel equally far
        cutSize = qint64(cut.size());
    }
    QVERIFY(!QFile::exists(path(QStringLiteral("cut_ch003.ddt"))));
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SplitDdtByChannelDlgTest)
#include "split_ddt_by_channel_dlg_test.moc"
