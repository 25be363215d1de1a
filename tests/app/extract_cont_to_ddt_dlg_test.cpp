// Dialog 135: its controls, the check box that enables the stripped output,
// the three choosers, and runs through the button against the operation itself.

#include "app/extract_cont_to_ddt_dlg.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "operations/extract_cont_to_ddt.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <vector>

using kwx::ExtractContToDdt;
using kwx::ExtractContToDdtParams;
using kwx::app::CExtractContToDDTDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectControls;
using kwx::app::test::ExpectedRequest;
using kwx::app::test::expectRequests;
using kwx::app::test::kDdtFilter;
using kwx::app::test::kKwxFilter;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::TestDialogContext;
using kwx::app::test::waitCursorOn;
using kwx::test::KwxBuilder;
using kwx::test::readFileBytes;
using kwx::test::RecordingHost;

namespace {

// The label, path field and browse button of the stripped output, which are enabled and disabled
// together. strippedControlsEnabled() compares its count with 3, so a change to this list must
// change that number too.
constexpr int kStrippedControls[] = {1044, 1006, 1008};

// Two enabled continuous channels (a third one disabled) delivering their
// samples in blocks of their own pace, with spikes and events in between.
// `secondFrequency` other than 1000 makes the channels differ.
KwxBuilder recording(int32_t secondFrequency = 1000) {
    KwxBuilder builder;
    builder.spikeChannels(2).eventChannels(1);
    // The third argument is 1, 0, 1: the channel in the middle is the disabled one. Only the last
    // channel takes `secondFrequency`, so a value of 2000 makes the two enabled channels disagree.
    builder.slowChannel(1000, 3, 1, 500)
        .slowChannel(1000, 4, 0, 500)
        .slowChannel(secondFrequency, 5, 1, 500);
    for (int i = 0; i < 300; ++i) {
        // Block lengths run from 20 to 26 samples and start again, for example 26 at i = 6 and 20
        // at i = 7, so no code can count on a fixed block size.
        std::vector<int16_t> samples(static_cast<size_t>(20 + i % 7));
        for (size_t j = 0; j < samples.size(); ++j) {
            // Each value tells its block and position: block 12, sample 3 is 1203. The largest is
            // 29924, in block 299, which still fits int16_t; from block 328 on the values would
            // pass 32767.
            samples[j] = static_cast<int16_t>(i * 100 + static_cast<int>(j));
        }
        // The first argument runs 0, 1, 2, 1, 0, 2 and then repeats, so the three channels get
        // equally many blocks, but in uneven turns. The spike at +7 and the event at +9 fall
        // before the next block's time, which is 100 later, and so the record kinds are
        // interleaved.
        builder.continuous(static_cast<int16_t>(i % 3 == 2 ? 2 : i % 2), 100 * i, samples);
        builder.spike(static_cast<int16_t>(1 + i % 2), 1, 100 * i + 7, {1, -2, 3, -4});
        if (i % 10 == 0) builder.event(1, 100 * i + 9);
    }
    return builder;
}

// True only when all three controls are enabled. A mixed state returns false and also leaves a
// warning in the test log, so that it can be told from the plain disabled state.
bool strippedControlsEnabled(const CExtractContToDDTDlg& dialog) {
    int enabled = 0;
    for (int id : kStrippedControls) enabled += dialog.control(id)->isEnabled() ? 1 : 0;
    if (enabled != 0 && enabled != 3) qWarning("the stripped-output controls disagree");
    return enabled == 3;
}

}  // namespace

// The run tests write a recording into the fixture's folder, fill in the dialog's path fields by
// control id and click "Extract Now". One compares the outcome with a direct run of the operation,
// the other watches the controls from inside the run.
class ExtractContToDdtDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void checkBoxEnablesTheStrippedOutput();
    void browseButtons_data();
    void browseButtons();
    void runThroughTheButtonWritesWhatTheOperationWrites_data();
    void runThroughTheButtonWritesWhatTheOperationWrites();
    void theRunDisablesOnlyTheStrippedOutput();
};

void ExtractContToDdtDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CExtractContToDDTDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Extract Continuous Data to a DDT file"));
    // Each row is id, text and enabled state. The three disabled rows are those of
    // kStrippedControls, which matches the check box being unchecked at the start.
    expectControls(dialog, {
                               {1001, "", true},
                               {1002, "Browse...", true},
                               {1004, "", true},
                               {1005, "Browse...", true},
                               {1041, "Write out a new KWX without the Continuous Data", true},
                               {1044, "Output KWX file (stripped of Continuous Data) :", false},
                               {1006, "", false},
                               {1008, "Browse...", false},
                               {1043, "Extract Now", true},
                               {1, "Close", true},
                           });
    QVERIFY(!dialog.control<QCheckBox>(1041)->isChecked());
    // In a Qt dialog Enter goes to the default button, so this keeps Enter in a path field from
    // being aimed at the extraction.
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 50);
    QCOMPARE(progress->value(), 0);

    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // Sorted because findChildren() follows the order in which the labels were created, which is
    // no concern of this test. The whole list is compared, so an additional label fails too.
    labels.sort();
    QCOMPARE(labels, (QStringList{"Original KWX file:", "Output DDT file for the Continuous Data :",
                                  "Output KWX file (stripped of Continuous Data) :"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void ExtractContToDdtDlgTest::checkBoxEnablesTheStrippedOutput() {
    TestDialogContext t;
    CExtractContToDDTDlg dialog(t.context);
    dialog.show();
    auto* check = dialog.control<QCheckBox>(1041);

    check->click();
    QVERIFY(check->isChecked());
    QVERIFY(strippedControlsEnabled(dialog));
    // Set to show that unchecking only disables the field: the path must still be there after the
    // next click.
    dialog.control<QLineEdit>(1006)->setText(QStringLiteral("/out/s.kwx"));

    check->click();
    QVERIFY(!check->isChecked());
    QVERIFY(!strippedControlsEnabled(dialog));
    QCOMPARE(dialog.control<QLineEdit>(1006)->text(), QStringLiteral("/out/s.kwx"));

    // The box is unchecked at this point, so one press of Space has to check it and enable the
    // three controls again.
    QTest::keyClick(check, Qt::Key_Space);  // the keyboard clicks too
    QVERIFY(strippedControlsEnabled(dialog));
    QCOMPARE(t.messages.messages, QStringList{});
}

void ExtractContToDdtDlgTest::browseButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("edit");
    QTest::addColumn<ScriptedFileChooser::Kind>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("extension");
    using Kind = ScriptedFileChooser::Kind;
    QTest::newRow("input") << 1002 << 1001 << Kind::Open << kKwxFilter << "kwx";
    // An existing DDT file can be chosen without being asked about overwriting it.
    QTest::newRow("DDT output") << 1005 << 1004 << Kind::OpenOrCreate << kDdtFilter << "ddt";
    QTest::newRow("stripped output") << 1008 << 1006 << Kind::Save << kKwxFilter << "kwx";
}

// No chooser moves the data path; the other paths typed stay.
void ExtractContToDdtDlgTest::browseButtons() {
    QFETCH(int, button);
    QFETCH(int, edit);
    const QList<int> edits{1001, 1004, 1006};
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CExtractContToDDTDlg dialog(t.context);
    // Without this the stripped output's browse button would be disabled, and click() does nothing
    // on a disabled button, so the third row would never reach the chooser.
    dialog.control<QCheckBox>(1041)->click();
    // Every field gets its own text, "typed 1001" for example, so that a path put into the wrong
    // field, or one field copied to another, is noticed.
    const auto typed = [](int id) { return QStringLiteral("typed %1").arg(id); };
    for (int id : edits) dialog.control<QLineEdit>(id)->setText(typed(id));

    // The cancelled chooser comes first, while all fields still hold their typed texts, and must
    // leave every one of them alone.
    t.files.cancel();
    dialog.control<QPushButton>(button)->click();
    for (int id : edits) QCOMPARE(dialog.control<QLineEdit>(id)->text(), typed(id));

    // The answer lies in another folder than "/before/", so the data path check below would notice
    // if the chosen file's folder were stored.
    t.files.answer(QStringLiteral("/rec/day1/chosen.file"));
    dialog.control<QPushButton>(button)->click();
    for (int id : edits) {
        QCOMPARE(dialog.control<QLineEdit>(id)->text(),
                 id == edit ? QStringLiteral("/rec/day1/chosen.file") : typed(id));
    }
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    QFETCH(ScriptedFileChooser::Kind, kind);
    QFETCH(QString, filter);
    QFETCH(QString, extension);
    // The button was clicked twice, and a cancelled chooser is recorded like an answered one,
    // hence two equal requests.
    expectRequests(t.files.requests, QList<ExpectedRequest>(2, {kind, filter, extension}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void ExtractContToDdtDlgTest::runThroughTheButtonWritesWhatTheOperationWrites_data() {
    QTest::addColumn<bool>("writeStripped");
    QTest::addColumn<int32_t>("secondFrequency");
    // A negative size means that the row does not check it; the comparison with the direct run's
    // bytes still applies.
    QTest::addColumn<qint64>("ddtSize");  // of the dialog's output
    QTest::newRow("with the stripped output") << true << 1000 << qint64(-1);
    QTest::newRow("the stripped path ignored when unchecked") << false << 1000 << qint64(-1);
    // The refusal concerns the DDT file only: as `writeStripped` is true, this row also requires
    // stripped.kwx to exist and to equal the direct run's.
    QTest::newRow("mixed frequencies: refused, empty DDT") << true << 2000 << qint64(0);
}

void ExtractContToDdtDlgTest::runThroughTheButtonWritesWhatTheOperationWrites() {
    QFETCH(bool, writeStripped);
    QFETCH(int32_t, secondFrequency);
    QFETCH(qint64, ddtSize);
    const QString input = path(QStringLiteral("rec.kwx"));
    recording(secondFrequency).writeTo(input.toStdString());

    // The direct run is the reference. It reads the same input but writes to names of its own,
    // because both runs share one folder and would otherwise overwrite each other's output.
    ExtractContToDdtParams params{input.toStdString(), stdPath("direct.ddt"), std::nullopt};
    if (writeStripped) params.strippedOutputPath = stdPath("direct-stripped.kwx");
    RecordingHost direct;
    ExtractContToDdt(params).run(direct);

    TestDialogContext t;
    CExtractContToDDTDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(input);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("out.ddt")));
    if (writeStripped) dialog.control<QCheckBox>(1041)->click();
    // Filled in for every row, also when the box is unchecked and the field disabled, which
    // setText() permits. In that row a path is therefore present, and stripped.kwx must still not
    // be written.
    dialog.control<QLineEdit>(1006)->setText(path(QStringLiteral("stripped.kwx")));
    // The checks below follow without any waiting, so they rely on the run being over when click()
    // returns.
    dialog.control<QPushButton>(1043)->click();

    QStringList directMessages;
    for (const auto& message : direct.messages) directMessages << QString::fromStdString(message);
    // The whole list is compared, so the dialog must pass on the operation's messages in the same
    // number, order and wording.
    QCOMPARE(t.messages.messages, directMessages);
    QCOMPARE(readFileBytes(stdPath("out.ddt")), readFileBytes(stdPath("direct.ddt")));
    if (ddtSize >= 0) QCOMPARE(QFileInfo(path("out.ddt")).size(), ddtSize);
    QCOMPARE(QFile::exists(path("stripped.kwx")), writeStripped);
    if (writeStripped) {
        QCOMPARE(readFileBytes(stdPath("stripped.kwx")),
                 readFileBytes(stdPath("direct-stripped.kwx")));
    }
    // After the run the three controls must again follow the check box: enabled where it was
    // checked, disabled where it was not.
    QCOMPARE(strippedControlsEnabled(dialog), writeStripped);
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

// While a run goes on, the stripped-output controls are disabled and every
// other control stays as it was; afterwards they come back.
void ExtractContToDdtDlgTest::theRunDisablesOnlyTheStrippedOutput() {
    const QString input = path(QStringLiteral("rec.kwx"));
    recording().writeTo(input.toStdString());
    TestDialogContext t;
    CExtractContToDDTDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(input);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("out.ddt")));
    dialog.control<QCheckBox>(1041)->click();
    dialog.control<QLineEdit>(1006)->setText(path(QStringLiteral("stripped.kwx")));

    QList<int> positions;
    QList<bool> strippedDuringRun;
    QList<bool> othersDuringRun;
    bool waitCursorDuringRun = true;
    // click() does not return until the run is over, so the progress bar's signal is the test's
    // chance to look at the controls in between. The lambda captures locals by reference; the
    // signal is raised while this function is still running.
    connect(dialog.control<QProgressBar>(1007), &QProgressBar::valueChanged, [&](int value) {
        positions << value;
        // The value 0 marks the return to the start at the end of the run, so the states are
        // sampled only for values above 0.
        if (value == 0) return;
        strippedDuringRun << strippedControlsEnabled(dialog);
        bool others = true;
        for (int id : {1001, 1002, 1004, 1005, 1041, 1043, 1}) {
            others &= dialog.control(id)->isEnabled();
        }
        othersDuringRun << others;
        // Starts as true and can only turn false, so one progress step without the wait cursor is
        // enough to fail the test.
        waitCursorDuringRun &= waitCursorOn();
    });
    dialog.control<QPushButton>(1043)->click();

    QCOMPARE(t.messages.messages, QStringList{});
    // This keeps the checks below from passing for nothing: with no progress steps the two state
    // lists would be empty and the cursor flag still true.
    QVERIFY(positions.size() > 10);
    // valueChanged is raised only on a change, so the 0 the bar already shows is not reported at
    // the start. The list therefore has to end with 50, 0.
    QCOMPARE(positions.at(positions.size() - 2), 50);  // all read, then back to 0
    QCOMPARE(positions.last(), 0);
    QVERIFY(!strippedDuringRun.contains(true));
    QVERIFY(!othersDuringRun.contains(false));
    QVERIFY(waitCursorDuringRun);
    QVERIFY(strippedControlsEnabled(dialog));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(QFileInfo(path(QStringLiteral("out.ddt"))).size() > 432);
}

QTEST_MAIN(ExtractContToDdtDlgTest)
#include "extract_cont_to_ddt_dlg_test.moc"
