// Dialog 136: its controls, Browse with the names it derives, runs through the
// buttons against kwxutil-cli unmerge (bytes and messages), and Cancel during
// a run.

#include "app/unmerge_files_dlg.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "operations/merge_files.h"
#include "operations/unmerge_files.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/kwx_builder.h"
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
#include <string>
#include <vector>

using kwx::MergeFiles;
using kwx::app::CUnmergeFilesDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectControls;
using kwx::app::test::ExpectedRequest;
using kwx::app::test::expectRequests;
using kwx::app::test::kKwxFilter;
using kwx::app::test::postClick;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::TestDialogContext;
using kwx::app::test::waitCursorOn;
using kwx::test::KwxBuilder;
using kwx::test::RecordingHost;

namespace {

QString textOf(const CUnmergeFilesDlg& dialog, int id) {
    return dialog.control<QLineEdit>(id)->text();
}

// `spikes` spike blocks of one unit, 3 ticks apart, from `seed` on.
KwxBuilder session(int spikes, int16_t seed) {
    KwxBuilder builder =
        KwxBuilder().tickRate(1000).pointsPerWaveform(4).spikeChannels(2).eventChannels(1);
    for (int i = 0; i < spikes; ++i) {
        // The seed keeps the sessions' waveforms apart. In long sessions the sum leaves the 16-bit
        // range and the cast wraps it: 300 + 119999 = 120299 becomes -10773.
        const auto v = static_cast<int16_t>(seed + i);
        // The channel alternates between 1 and 2, the two spike channels declared above. The time
        // is computed in 64 bits.
        builder.spike(static_cast<int16_t>(1 + i % 2), 0, 3 * int64_t{i}, {v, 2, 3, 4});
    }
    builder.event(1, 1);
    return builder;
}

}  // namespace

// The command line serves as the reference: a test runs it first, keeps its files or its error
// text, and then expects the same from the dialog's buttons. Expected bytes and message wording
// are therefore not written out here.
class UnmergeFilesDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void browseSetsTheDataPathAndTheBaseName_data();
    void browseSetsTheDataPathAndTheBaseName();
    void runThroughTheButtonsWritesWhatTheCommandLineWrites_data();
    void runThroughTheButtonsWritesWhatTheCommandLineWrites();
    void refusalsShowTheCommandLinesMessage_data();
    void refusalsShowTheCommandLinesMessage();
    void cancelClickedDuringTheRunStopsIt();

private:
    QString merged() const { return path(QStringLiteral("merged.kwx")); }
    // Three sessions merged with markers into merged.kwx; the inputs are removed.
    void writeMerged(int spikesPerSession) const {
        std::vector<std::string> inputs;
        for (int k = 1; k <= 3; ++k) {
            const std::string input = stdPath(QStringLiteral("in%1.kwx").arg(k));
            // Session k has k times the spikes and starts at 100 * k, so with 5 the sessions hold
            // 5, 10 and 15 spikes, and outputs in the wrong order or cut in the wrong place would
            // differ.
            session(spikesPerSession * k, static_cast<int16_t>(100 * k)).writeTo(input);
            inputs.push_back(input);
        }
        RecordingHost host;
        // QCOMPARE returns from this helper only; after a failure the inputs stay and the calling
        // test goes on.
        QCOMPARE(MergeFiles({inputs, merged().toStdString(), 1, true}).run(host),
                 kwx::RunResult::Completed);
        // Without the inputs, the folder holds merged.kwx and whatever a run adds, which the file
        // counts and snapshots rely on.
        for (const std::string& input : inputs) QFile::remove(QString::fromStdString(input));
    }
    // The state a dialog must return to after a run, whether it completed, was refused or was
    // cancelled. The dialog must have been shown before, or the last check fails.
    void expectIdle(const CUnmergeFilesDlg& dialog) const {
        for (int id : {1006, 1002, 1}) QVERIFY(dialog.control(id)->isEnabled());
        QVERIFY(!dialog.control(1015)->isEnabled());
        QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
        // Override cursors form a stack; null means that each one set during the run was also
        // taken back.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(dialog.isVisible());
    }
};

void UnmergeFilesDlgTest::opensWithItsControlsAndInitialValues() {
    // Declared before the dialog, so it is destroyed after the dialog that uses it.
    TestDialogContext t;
    CUnmergeFilesDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Split a merged KWX file into its sessions"));
    expectControls(dialog, {
                               {1001, "", true},
                               {1002, "Browse...", true},
                               {1004, "", true},
                               {1006, "Split into sessions now!", true},
                               {1015, "Cancel", false},
                               {1014, "", true},
                               {1, "Close", true},
                           });
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), kwx::UnmergeFiles::kProgressRange);
    QCOMPARE(progress->value(), 0);
    // Checked before F1 is pressed, because that key adds a message of its own.
    QCOMPARE(t.messages.messages, QStringList{});

    // F1 asks for the help page like every window (there is none here).
    QTest::keyClick(dialog.control(1001), Qt::Key_F1);
    QCOMPARE(t.messages.messages, QStringList{"Failed to launch help."});
}

void UnmergeFilesDlgTest::browseSetsTheDataPathAndTheBaseName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dataPath");
    QTest::newRow("kwx") << "/rec/day1/merged.kwx"
                         << "/rec/day1/merged"
                         << "/rec/day1/";
    QTest::newRow("last dot of the name") << "/rec/run.2/a.b.kwx"
                                          << "/rec/run.2/a.b"
                                          << "/rec/run.2/";
    // A search for the last dot in the whole path would cut this one down to "/rec/run".
    QTest::newRow("no extension, dot in a folder") << "/rec/run.2/a"
                                                   << "/rec/run.2/a"
                                                   << "/rec/run.2/";
}

void UnmergeFilesDlgTest::browseSetsTheDataPathAndTheBaseName() {
    QFETCH(QString, chosen);
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CUnmergeFilesDlg dialog(t.context);
    // A base typed beforehand shows both effects: Cancel must leave it alone, and a chosen file
    // must replace it.
    dialog.control<QLineEdit>(1004)->setText(QStringLiteral("/typed/base"));

    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), QString());
    QCOMPARE(textOf(dialog, 1004), QStringLiteral("/typed/base"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    t.files.answer(chosen);
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(textOf(dialog, 1001), chosen);
    QTEST(textOf(dialog, 1004), "base");
    QTEST(t.dataPath.value(), "dataPath");

    // Two equal entries, since the cancelled request is logged as well as the answered one.
    expectRequests(t.files.requests,
                   QList<ExpectedRequest>(2, {ScriptedFileChooser::Kind::Open, kKwxFilter, "kwx"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void UnmergeFilesDlgTest::runThroughTheButtonsWritesWhatTheCommandLineWrites_data() {
    QTest::addColumn<bool>("browse");          // the input chosen with Browse, else typed
    QTest::addColumn<QString>("typedBase");    // in the folder, typed after choosing; empty: none
    QTest::addColumn<QStringList>("cliBase");  // the --base option; none: not given
    QTest::addColumn<QString>("usedBase");
    QTest::newRow("base from Browse") << true << "" << QStringList{} << "merged";
    // Only the input field is filled here, so the base has to be derived during the run and not by
    // Browse.
    QTest::newRow("input typed, empty base: the command line's default")
        << false << "" << QStringList{} << "merged";
    QTest::newRow("base typed") << true << "day" << QStringList{"day"} << "day";
}

void UnmergeFilesDlgTest::runThroughTheButtonsWritesWhatTheCommandLineWrites() {
    QFETCH(bool, browse);
    QFETCH(QString, typedBase);
    QFETCH(QStringList, cliBase);
    QFETCH(QString, usedBase);
    writeMerged(5);

    std::vector<std::string> arguments{"unmerge", merged().toStdString()};
    // Runs once at most: the rows give either no base or a single one.
    for (const QString& base : cliBase) {
        arguments.push_back("--base");
        arguments.push_back(stdPath(base));
    }
    const kwx::test::ProcessResult cli = kwx::test::runCli(arguments);
    QCOMPARE(cli.exitStatus, 0);
    QCOMPARE(QString::fromStdString(cli.err), QString());
    const auto expected = filesInFolder(QStringLiteral("merged.kwx"));
    QCOMPARE(expected.size(), size_t{3});
    for (const auto& [name, bytes] : expected) {
        // The three outputs are named like merged_001.kwx, with the number after the base.
        QVERIFY2(name.startsWith(usedBase + "_00"), qPrintable(name));
        // Removed so that files left by the command line cannot pass for the dialog's output.
        QVERIFY(QFile::remove(path(name)));
    }

    TestDialogContext t;
    CUnmergeFilesDlg dialog(t.context);
    dialog.show();
    if (browse) {
        t.files.answer(merged());
        dialog.control<QPushButton>(1002)->click();
    } else {
        dialog.control<QLineEdit>(1001)->setText(merged());
    }
    // Typed after Browse, which would overwrite the base with the name it derives.
    if (!typedBase.isEmpty()) dialog.control<QLineEdit>(1004)->setText(path(typedBase));
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, QStringList{});
    // Compares the maps, so a missing file, an extra file or a single differing byte fails.
    QVERIFY(filesInFolder(QStringLiteral("merged.kwx")) == expected);
    // With an empty base field this shows that the run fills in the default it used.
    QCOMPARE(textOf(dialog, 1004), path(usedBase));
    // The label keeps the last output's name after the run; with three sessions that is number
    // 003.
    QCOMPARE(dialog.control<QLabel>(1014)->text(),
             QStringLiteral("Writing %1").arg(path(usedBase + "_003.kwx")));
    expectIdle(dialog);
}

void UnmergeFilesDlgTest::refusalsShowTheCommandLinesMessage_data() {
    QTest::addColumn<QString>("input");  // in the folder; empty: none
    QTest::addColumn<QString>("base");   // in the folder; empty: the default
    QTest::addColumn<bool>("saysSomething");
    // The dialog stays silent here, so there is no command line message to compare with and the
    // tool is not run.
    QTest::newRow("empty input: nothing at all") << ""
                                                 << "" << false;
    QTest::newRow("missing input") << "missing.kwx"
                                   << "" << true;
    // in1.kwx is a single session written directly, not the result of a merge.
    QTest::newRow("not a merge with markers") << "in1.kwx"
                                              << "" << true;
    QTest::newRow("an output would be the input") << "merged.kwx"
                                                  << "merged.kwx" << true;
}

// Each message as kwxutil-cli prints it, one box; nothing is written.
void UnmergeFilesDlgTest::refusalsShowTheCommandLinesMessage() {
    QFETCH(QString, input);
    QFETCH(QString, base);
    QFETCH(bool, saysSomething);
    writeMerged(2);
    // Must follow writeMerged(), which uses the same name for an input and deletes it at the end.
    session(3, 0).writeTo(stdPath(QStringLiteral("in1.kwx")));
    // "merged.kwx" as base makes the second output "merged.kwx_002.kwx"; the
    // clash needs an input named like an output.
    if (!base.isEmpty()) {
        // With base "merged.kwx" the first output would be "merged.kwx_001.kwx", so the input is
        // given exactly that name.
        QVERIFY(QFile::rename(merged(), path("merged.kwx_001.kwx")));
        input = QStringLiteral("merged.kwx_001.kwx");
    }
    // An empty name stays empty; joined to the folder it would become a path and test something
    // else.
    const QString inputPath = input.isEmpty() ? QString() : path(input);
    // Taken once the setup is finished, so any later difference comes from the command line or the
    // dialog.
    const auto before = filesInFolder();

    QStringList messages;
    if (saysSomething) {
        std::vector<std::string> arguments{"unmerge", inputPath.toStdString()};
        if (!base.isEmpty()) arguments.insert(arguments.end(), {"--base", stdPath(base)});
        const kwx::test::ProcessResult cli = kwx::test::runCli(arguments);
        QCOMPARE(cli.exitStatus, 1);
        QString text = QString::fromStdString(cli.err);
        QVERIFY(text.endsWith('\n'));
        // The tool ends its message with a newline, which the message box text does not have.
        text.chop(1);
        messages << text;
        // Checked here as well, so that a file written by the command line is not blamed on the
        // dialog.
        QVERIFY(filesInFolder() == before);
    }

    TestDialogContext t;
    CUnmergeFilesDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(inputPath);
    if (!base.isEmpty()) dialog.control<QLineEdit>(1004)->setText(path(base));
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, messages);
    QVERIFY(filesInFolder() == before);
    expectIdle(dialog);
}

// A click queued when the progress first moves reaches Cancel when the run
// next lets events through: the run stops while it finds the sessions, before
// any output exists.
void UnmergeFilesDlgTest::cancelClickedDuringTheRunStopsIt() {
    // The sessions get 40000, 80000 and 120000 spikes, so that the progress moves and events are
    // let through while the run is still looking for sessions.
    writeMerged(40000);  // over 2 MB
    const auto before = filesInFolder();

    TestDialogContext t;
    CUnmergeFilesDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(merged());

    auto* cancel = dialog.control<QPushButton>(1015);
    int cancelClicks = 0;
    // Counts clicks apart from the dialog's own handling, which proves that the queued click was
    // delivered.
    connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    bool posted = false;
    QList<bool> enabledAtClick;  // 1006, 1002, 1, 1015
    bool waitCursorAtClick = false;
    auto* progress = dialog.control<QProgressBar>(1007);
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        // Acts on the first value above 0 only; later steps must not queue more clicks.
        if (posted || value == 0) return;
        posted = true;
        // Recorded during the run, because the buttons have changed back by the time click()
        // returns below.
        for (int id : {1006, 1002, 1, 1015}) enabledAtClick << dialog.control(id)->isEnabled();
        waitCursorAtClick = waitCursorOn();
        dialog.reject();  // Escape meanwhile does not close the dialog
        // Posted, not clicked directly: click() would reach the handler at once, inside this
        // signal, and would not show that the run dispatches events.
        postClick(cancel);
    });
    dialog.control<QPushButton>(1006)->click();

    QVERIFY(posted);
    QCOMPARE(cancelClicks, 1);
    QCOMPARE(enabledAtClick, (QList<bool>{false, false, false, true}));
    QVERIFY(waitCursorAtClick);
    QCOMPARE(t.messages.messages, QStringList{});
    // The snapshot holds merged.kwx alone, so a partly written output would show up here.
    QVERIFY(filesInFolder() == before);
    expectIdle(dialog);

    // The next run is not stopped by the click of the last one.
    dialog.control<QPushButton>(1006)->click();
    QCOMPARE(t.messages.messages, QStringList{});
    // Three sessions give three outputs, which shows that the run went to its end.
    QCOMPARE(filesInFolder(QStringLiteral("merged.kwx")).size(), size_t{3});
}

// Widgets and the override cursor need a GUI application, which this macro creates.
QTEST_MAIN(UnmergeFilesDlgTest)
#include "unmerge_files_dlg_test.moc"
