// Dialog 131: its controls, the waveform-limit field, the Browse buttons with
// the header-name rule, runs through the buttons against the operation itself,
// the status line, and a Cancel click that reaches a running job.

#include "app/channel_files_dlg.h"
#include "app/dialog_run_events.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "operations/channel_files.h"
#include "tests/support/kwx_builder.h"
#include "tests/support/recording_host.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <vector>

using kwx::ChannelFiles;
using kwx::ChannelFilesParams;
using kwx::app::CChannelFilesDlg;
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
using kwx::test::readFileBytes;
using kwx::test::RecordingHost;

namespace {

// Drives the dialog through its numbered controls, with a scripted file chooser and a message
// recorder standing in for the real ones. The reference for a run is the operation itself: it runs
// directly with the same parameters, its files and status texts are kept, and the run started by
// button 1006 has to give the same. That click returns only when the job has ended, so whatever
// must be seen during a run is caught in a progress signal, a paint event or the message callback.
// After a run, good or failed, the controls have to be back in their idle state.
constexpr int kPoints = 8;
// Status text of the second pass; the cancel test compares the label with it so as to act in that
// pass only.
const QString kSavingChannels = QStringLiteral("Saving channels 1 - 128...");
const QString kWrongCount = QStringLiteral("Incorrect number of waveforms in the file!");

// 1200 waveforms alternating between channels 1 and 2 up to the end of the
// file, one on channel 3 (a file without PCA vectors), one on channel 0 (no
// file), unit 7 now and then, with events and continuous blocks in between.
KwxBuilder recording() {
    KwxBuilder builder;
    builder.pointsPerWaveform(kPoints).spikeChannels(3).eventChannels(1).slowChannels(1);
    builder.spike(0, 0, 1, std::vector<int16_t>(kPoints, 5));
    // Even i go to channel 1 and odd i to channel 2, so each gets 600 waveforms and neither is
    // complete before the last two rounds.
    for (int i = 0; i < 1200; ++i) {
        std::vector<int16_t> samples(kPoints);
        for (int j = 0; j < kPoints; ++j) {
            // The remainder lies between 0 and 200, so samples run from -100 to 100. For i = 1 and
            // j = 2 it is 37 + 44 = 81, which gives -19.
            samples[static_cast<size_t>(j)] =
                static_cast<int16_t>((i * 37 + j * j * 11) % 201 - 100);
        }
        const auto channel = static_cast<int16_t>(1 + i % 2);
        // Multiples of 50 are even, so unit 7 falls on channel 1 alone, 24 times from i = 0 to i =
        // 1150. Other waveforms go through units 0 to 2.
        const auto unit = static_cast<int16_t>(i % 50 == 0 ? 7 : i % 3);
        // The step of 20 ticks leaves room for an event 5 ticks and a continuous block 7 ticks
        // after the spike. For i = 200 these are ticks 4010, 4015 and 4017.
        builder.spike(channel, unit, 10 + 20 * static_cast<int64_t>(i), samples);
        if (i % 40 == 0) builder.event(1, 15 + 20 * static_cast<int64_t>(i));
        if (i % 100 == 0) builder.continuous(0, 17 + 20 * static_cast<int64_t>(i), {1, -2, 3});
        if (i == 600) builder.spike(3, 1, 12 + 20 * static_cast<int64_t>(i), samples);
    }
    return builder;
}

// Drops a text equal to the one just before it but keeps one that returns later: A, A, B, A
// becomes A, B, A. This mirrors what StatusLineRecorder collects, so the two lists can be
// compared.
QStringList withoutRepeats(const QStringList& texts) {
    QStringList result;
    for (const QString& text : texts) {
        if (result.isEmpty() || result.last() != text) result << text;
    }
    return result;
}

QStringList fromStd(const std::vector<std::string>& texts) {
    QStringList result;
    for (const auto& text : texts) result << QString::fromStdString(text);
    return result;
}

// Every text the status line shows: the host repaints it at once, so each
// paint of the label tells its text.
class StatusLineRecorder : public QObject {
public:
    // Watching starts here, so the recorder must exist before the run begins. It does not own the
    // label.
    explicit StatusLineRecorder(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A label may be painted several times with the same text, so a text is added only when it
        // differs from the last one.
        if (watched == label_ && event->type() == QEvent::Paint &&
            (texts.isEmpty() || texts.last() != label_->text())) {
            texts << label_->text();
        }
        // False passes the event on; true would keep the label from painting itself.
        return false;
    }

private:
    QLabel* label_;
};

}  // namespace

class ChannelFilesDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void waveformLimitIsAnInteger_data();
    void waveformLimitIsAnInteger();
    void browseInputSetsTheDataPathAndTheDefaultHeader();
    void browseHeaderAppliesTheHeaderNameRule_data();
    void browseHeaderAppliesTheHeaderNameRule();
    void runThroughTheButtonsWritesWhatTheOperationWrites_data();
    void runThroughTheButtonsWritesWhatTheOperationWrites();
    void statusLineAndControlsAfterFailures_data();
    void statusLineAndControlsAfterFailures();
    void cancelClickedDuringTheSecondPassStopsTheRun();
    void aCancelLeftFromBeforeDoesNotStopTheNextRun();
    void closeButtonClosesTheDialog();
};

void ChannelFilesDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Make separate channel files"));
    // Each entry holds a control's number, its text and whether it is enabled. Cancel is the only
    // one that starts disabled, as there is no run to stop yet.
    expectControls(dialog, {
                               {1001, "", true},
                               {1002, "Browse...", true},
                               {1004, "", true},
                               {1005, "Browse...", true},
                               {1006, "Create channel files now!", true},
                               {1015, "Cancel", false},
                               {1016, "Calculate PCA vectors using ", true},
                               {1017, "10000", true},
                               {1, "Close", true},
                           });
    QVERIFY(dialog.control<QCheckBox>(1016)->isChecked());
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    QCOMPARE(dialog.control<QLabel>(1014)->text(), QString());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 1000);
    QCOMPARE(progress->value(), 0);

    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) {
        // The status line is checked by itself above; what remains are the fixed captions.
        if (label != dialog.control(1014)) labels << label->text();
    }
    // Sorting makes the comparison independent of the order in which the labels were created.
    labels.sort();
    QCOMPARE(labels,
             (QStringList{"In the Quillmate you then open the .kwx0 file.",
                          "Original KWX file:", "Save the header file as:",
                          "The following files will be created:\n"
                          "  - a header file with extension .kwx0\n"
                          "  - a file with extension .kwx001 for the waveforms of channel 1\n"
                          "  - a file with extension .kwx002 for the waveforms of channel 2, etc.",
                          "waveforms"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

void ChannelFilesDlgTest::waveformLimitIsAnInteger_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    // Browse reads the field and writes it back: an accepted text returns as the bare number, a
    // refused one gives way to the value held before, which is the initial 10000.
    QTest::addColumn<QString>("shownAfterBrowse");
    const QStringList integer{"Please enter an integer."};
    QTest::newRow("integer") << "250" << QStringList{} << "250";
    QTest::newRow("blanks around") << " 42 " << QStringList{} << "42";
    QTest::newRow("text after the integer") << " 42 waveforms" << integer << "10000";
    QTest::newRow("a fraction") << "1.5" << integer << "10000";
    // Being an integer is all the field asks for, so a negative number stays without a message.
    QTest::newRow("negative") << "-3" << QStringList{} << "-3";
    QTest::newRow("word") << "many" << integer << "10000";
    QTest::newRow("empty") << "" << integer << "10000";
    // 4294967296 is 2 to the power of 32. It has to be refused, not wrapped round to 0.
    QTest::newRow("beyond 32 bits") << "4294967296" << integer << "10000";
}

// The check box is taken before the limit, so it keeps its new state even
// when the limit is refused.
void ChannelFilesDlgTest::waveformLimitIsAnInteger() {
    QFETCH(QString, typed);
    QFETCH(QString, shownAfterBrowse);
    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    // The box starts checked, so clearing it is a change that can be seen to survive below.
    dialog.control<QCheckBox>(1016)->setChecked(false);
    dialog.control<QLineEdit>(1017)->setText(typed);

    // The answer must be in place before the click, because the dialog asks for the file while the
    // click is handled.
    t.files.answer(QStringLiteral("/rec/a.kwx"));
    dialog.control<QPushButton>(1002)->click();
    QTEST(t.messages.messages, "messages");
    QCOMPARE(t.messages.withoutIcon, QStringList{});  // the field check keeps its icon
    QCOMPARE(dialog.control<QLineEdit>(1017)->text(), shownAfterBrowse);
    QVERIFY(!dialog.control<QCheckBox>(1016)->isChecked());
    // A refused limit does not stop the Browse; the chosen input path is still taken.
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QStringLiteral("/rec/a.kwx"));
}

void ChannelFilesDlgTest::browseInputSetsTheDataPathAndTheDefaultHeader() {
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CChannelFilesDlg dialog(t.context);

    // A cancelled chooser must leave both path fields and the data path as they were.
    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QString());
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QString());
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    // The default header is the input path with a 0 added, and the data path becomes the input's
    // folder, including the final slash.
    t.files.answer(QStringLiteral("/rec/day1/a.kwx"));
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QStringLiteral("/rec/day1/a.kwx"));
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QStringLiteral("/rec/day1/a.kwx0"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day1/"));

    // A header path already there stays.
    t.files.answer(QStringLiteral("/rec/day2/b.kwx"));
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QStringLiteral("/rec/day2/b.kwx"));
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QStringLiteral("/rec/day1/a.kwx0"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day2/"));

    // Three requests, because the cancelled one is recorded as well as the two answered ones.
    expectRequests(t.files.requests,
                   QList<ExpectedRequest>(3, {ScriptedFileChooser::Kind::Open, kKwxFilter, "kwx"}));
    QCOMPARE(t.messages.messages, QStringList{});
}

// An extension in the chosen name is replaced by kwx0 unless it already is kwx0 in some mix of
// case. A name without an extension stays as it is and gets none.
void ChannelFilesDlgTest::browseHeaderAppliesTheHeaderNameRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("other extension") << "/out/x.txt"
                                     << "/out/x.kwx0";
    QTest::newRow("kwx") << "/out/x.kwx"
                         << "/out/x.kwx0";
    QTest::newRow("kwx0 in any case") << "/out/x.KwX0"
                                      << "/out/x.KwX0";
    // The only dot comes before the last separator, so it starts no extension; cutting at it would
    // damage the folder name.
    QTest::newRow("dot only in a folder name") << "/out/run.2/x"
                                               << "/out/run.2/x";
    QTest::newRow("no extension") << "/out/x"
                                  << "/out/x";
    // A backslash has to count as a separator here too, or the dot in run.2 would be taken for the
    // start of an extension.
    QTest::newRow("backslash folders") << "d:\\run.2\\x"
                                       << "d:\\run.2\\x";
}

void ChannelFilesDlgTest::browseHeaderAppliesTheHeaderNameRule() {
    QFETCH(QString, chosen);
    TestDialogContext t;
    t.dataPath.set(QStringLiteral("/before/"));
    CChannelFilesDlg dialog(t.context);

    t.files.cancel();
    dialog.control<QPushButton>(1005)->click();
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QString());

    // The second request is answered, so together with the cancelled one two equal requests are
    // expected at the end.
    t.files.answer(chosen);
    dialog.control<QPushButton>(1005)->click();
    QTEST(dialog.control<QLineEdit>(1004)->text(), "shown");
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QString());
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));  // outputs leave it alone

    const ExpectedRequest header{
        ScriptedFileChooser::Kind::Save,
        QStringLiteral("Corvane Header Files (*.kwx0)|*.kwx0|All Files (*.*)|*.*||"), "kwx0"};
    expectRequests(t.files.requests, {header, header});
}

void ChannelFilesDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites_data() {
    QTest::addColumn<QString>("headerTyped");  // relative to the folder; empty: none
    QTest::addColumn<QString>("headerUsed");
    QTest::addColumn<bool>("pca");
    QTest::addColumn<QString>("limit");
    QTest::newRow("default header, PCA") << ""
                                         << "rec.kwx0" << true << "10000";
    // Channels 1 and 2 hold 600 waveforms each, more than this limit, so only some of them go into
    // the vectors. With 10000 no channel reaches the limit.
    QTest::newRow("PCA over every 7th waveform") << ""
                                                 << "rec.kwx0" << true << "100";
    QTest::newRow("no PCA") << ""
                            << "rec.kwx0" << false << "10000";
    // The name is typed into the field and not chosen by Browse, so this row shows that the rule
    // is applied when the run starts as well.
    QTest::newRow("header name rule") << "out.txt"
                                      << "out.kwx0" << true << "10000";
}

void ChannelFilesDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites() {
    QFETCH(QString, headerTyped);
    QFETCH(QString, headerUsed);
    QFETCH(bool, pca);
    QFETCH(QString, limit);
    const QString input = path(QStringLiteral("rec.kwx"));
    recording().writeTo(input.toStdString());

    // The channel files name their header file, so both runs write the same names.
    ChannelFilesParams params;
    params.inputPath = input.toStdString();
    // An empty path leaves the default header name to the operation, as the empty field does in
    // the dialog.
    params.headerPath = headerTyped.isEmpty() ? std::string() : stdPath(headerTyped);
    params.pcaEnabled = pca;
    params.pcaWaveformLimit = limit.toInt();
    RecordingHost direct;
    QCOMPARE(ChannelFiles(params).run(direct), kwx::RunResult::Completed);
    QVERIFY(direct.messages.empty());
    // The result is kept in memory, since the files are deleted before the dialog's run. The
    // argument names the input, which is not part of the output.
    const auto expected = filesInFolder(QStringLiteral("rec.kwx"));
    QCOMPARE(expected.size(), size_t{4});  // header file and channels 1 to 3
    // Without the removal, files left by the direct run could pass for the output of the dialog's
    // run.
    for (const QString& name : QDir(folder()).entryList(QDir::Files)) {
        if (name != QStringLiteral("rec.kwx")) QVERIFY(QFile::remove(path(name)));
    }

    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.show();
    // Declared after the dialog, so it is destroyed first and does not outlive the label it
    // watches.
    StatusLineRecorder status(dialog.control<QLabel>(1014));
    dialog.control<QLineEdit>(1001)->setText(input);
    if (!headerTyped.isEmpty()) dialog.control<QLineEdit>(1004)->setText(path(headerTyped));
    dialog.control<QCheckBox>(1016)->setChecked(pca);
    dialog.control<QLineEdit>(1017)->setText(limit);
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(t.messages.notices, QList<QStringList>{});
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), path(headerUsed));
    QVERIFY(filesInFolder(QStringLiteral("rec.kwx")) == expected);
    // The direct host keeps repeated texts while the recorder sees changes only, so repeats are
    // dropped before the comparison.
    QCOMPARE(status.texts, withoutRepeats(fromStd(direct.statusTexts)));
    QCOMPARE(status.texts.first(), QStringLiteral("Saving file %1...").arg(path(headerUsed)));
    const QString pcaStatus = QStringLiteral("Calculating PCA vectors for channel 2...");
    // The text has to appear when PCA is on and must be absent when it is off, so the check box is
    // shown to reach the operation.
    QCOMPARE(status.texts.contains(pcaStatus), pca);
    QCOMPARE(status.texts.last(), QStringLiteral("Done"));

    // The bar returns to 0 even after a complete run, so its final value says nothing about
    // success; the status line does.
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    for (int id : {1006, 1002, 1005, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());
}

void ChannelFilesDlgTest::statusLineAndControlsAfterFailures_data() {
    QTest::addColumn<QString>("input");  // in the folder
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("headerFileWritten");
    QTest::newRow("empty input path: nothing at all") << "" << QStringList{} << "" << false;
    // The temporary folder is not known when the rows are made, so %1 is replaced by the full
    // input path in the test.
    QTest::newRow("input missing: the status stays")
        << "missing.kwx" << QStringList{"Cannot open original data file '%1'"} << "" << false;
    // The header file is already on disk when the run meets the bad block, and the failure does
    // not remove it.
    QTest::newRow("truncated block: Error")
        << "cut.kwx" << QStringList{"File reading error: cannot read data block!"} << "Error"
        << true;
}

void ChannelFilesDlgTest::statusLineAndControlsAfterFailures() {
    QFETCH(QString, input);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);
    QFETCH(bool, headerFileWritten);
    KwxBuilder cut = recording();
    // Six bytes after the last complete block form the beginning of one that breaks off, so the
    // run fails when it gets there.
    cut.rawBytes({1, 0, 2, 0, 0, 0});
    cut.writeTo(stdPath(QStringLiteral("cut.kwx")));
    const QString inputPath = input.isEmpty() ? QString() : path(input);
    // Changes the local copy that QFETCH made; the row itself stays as it was.
    for (QString& message : messages) message.replace(QStringLiteral("%1"), inputPath);

    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.show();
    bool waitCursorAtMessage = false;
    // The callback runs while the message is being shown, which is the moment to look at the
    // cursor: once click() returns it has been restored.
    t.messages.onMessage = [&](const QString&) { waitCursorAtMessage = waitCursorOn(); };
    dialog.control<QLineEdit>(1001)->setText(inputPath);
    dialog.control<QPushButton>(1006)->click();

    QCOMPARE(t.messages.messages, messages);
    QCOMPARE(t.messages.withoutIcon, messages);  // the run's boxes have no icon
    QCOMPARE(waitCursorAtMessage, !messages.isEmpty());
    QCOMPARE(dialog.control<QLabel>(1014)->text(), status);
    // An empty input path leaves even the header path alone.
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(),
             input.isEmpty() ? QString() : inputPath + "0");
    QCOMPARE(QFile::exists(inputPath + "0"), headerFileWritten);
    for (int id : {1006, 1002, 1005, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!dialog.control(1015)->isEnabled());
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The click is queued while the job runs; the job lets pending events through
// whenever its progress moves, so the click reaches the Cancel handler and the
// second pass stops. Every channel still had waveforms to come.
void ChannelFilesDlgTest::cancelClickedDuringTheSecondPassStopsTheRun() {
    const QString input = path(QStringLiteral("rec.kwx"));
    recording().writeTo(input.toStdString());
    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.show();
    dialog.control<QLineEdit>(1001)->setText(input);

    auto* cancel = dialog.control<QPushButton>(1015);
    int cancelClicks = 0;
    // Counts the clicks that really arrive, apart from what the dialog's own handler does with
    // them.
    connect(cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    bool posted = false;
    int positionAtClick = -1;
    QList<bool> enabledAtClick;  // 1006, 1002, 1005, 1, 1015
    bool waitCursorAtClick = false;
    auto* progress = dialog.control<QProgressBar>(1007);
    // Called from inside the running job whenever the bar moves. Waiting for 300 of 1000 puts the
    // click well inside the pass, with much of the recording still ahead.
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (posted || value < 300) return;
        if (dialog.control<QLabel>(1014)->text() != kSavingChannels) return;
        // Set before anything else, so that later movements of the bar do not post a second click.
        posted = true;
        positionAtClick = value;
        // During a run the idle state is reversed: the run, Browse and Close buttons are off and
        // Cancel alone is on.
        for (int id : {1006, 1002, 1005, 1, 1015}) {
            enabledAtClick << dialog.control(id)->isEnabled();
        }
        waitCursorAtClick = waitCursorOn();
        dialog.reject();  // Escape meanwhile does not close the dialog
        // Posted and not clicked directly, so that it waits in the event queue until the job lets
        // events through, as a user's click would.
        postClick(cancel);
    });
    int lastPositionOfThePass = -1;
    connect(progress, &QProgressBar::valueChanged, [&](int value) {
        // The reset to 0 at the end of the run must not overwrite the last position. This slot is
        // connected second, so for the value at which the click is posted it stores that same
        // value; only a later step can make it greater.
        if (value > 0 && dialog.control<QLabel>(1014)->text() == kSavingChannels) {
            lastPositionOfThePass = value;
        }
    });
    dialog.control<QPushButton>(1006)->click();

    QVERIFY(posted);
    QCOMPARE(cancelClicks, 1);
    QCOMPARE(enabledAtClick, (QList<bool>{false, false, false, false, true}));
    QVERIFY(waitCursorAtClick);
    QVERIFY(lastPositionOfThePass > positionAtClick);  // the click got through at the next step
    QVERIFY(lastPositionOfThePass < 1000);

    // A cancelled second pass ends like a failed run: one message about the waveform count,
    // without an icon, and the status Error.
    QCOMPARE(t.messages.messages, QStringList{kWrongCount});
    QCOMPARE(t.messages.withoutIcon, QStringList{kWrongCount});
    QCOMPARE(dialog.control<QLabel>(1014)->text(), QStringLiteral("Error"));
    QCOMPARE(progress->value(), 0);
    for (int id : {1006, 1002, 1005, 1}) QVERIFY(dialog.control(id)->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(dialog.isVisible());

    // The channel files keep their header and the records written so far.
    const qint64 record = 8 + 2 * kPoints;
    for (int channel : {1, 2}) {
        // The channel number is padded to three digits, so channel 1 gives rec.kwx001.
        const QString name = QStringLiteral("rec.kwx%1").arg(channel, 3, 10, QLatin1Char('0'));
        const qint64 size = QFileInfo(path(name)).size();
        QVERIFY(size > 5660);
        QCOMPARE((size - 5660) % record, qint64{0});
        QVERIFY((size - 5660) / record < 600);
    }
}

void ChannelFilesDlgTest::aCancelLeftFromBeforeDoesNotStopTheNextRun() {
    const QString input = path(QStringLiteral("rec.kwx"));
    recording().writeTo(input.toStdString());
    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.control<QLineEdit>(1001)->setText(input);
    // Leaves a cancel request behind while no run is active. The run has to clear it at its start;
    // otherwise it would end early and not reach Done.
    dialog.runEvents().requestCancel();
    dialog.control<QPushButton>(1006)->click();
    QCOMPARE(t.messages.messages, QStringList{});
    QCOMPARE(dialog.control<QLabel>(1014)->text(), QStringLiteral("Done"));
    QCOMPARE(QFileInfo(path(QStringLiteral("rec.kwx001"))).size(), 5660 + 600 * (24 + 2 * kPoints));
}

void ChannelFilesDlgTest::closeButtonClosesTheDialog() {
    TestDialogContext t;
    CChannelFilesDlg dialog(t.context);
    dialog.show();
    QVERIFY(dialog.isVisible());
    // Clicked with no run behind it, so Close has to work on a freshly opened dialog with empty
    // fields.
    dialog.control<QPushButton>(1)->click();
    QVERIFY(!dialog.isVisible());
}

// Creates the QApplication that widgets, the override cursor and posted clicks depend on.
QTEST_MAIN(ChannelFilesDlgTest)
#include "channel_files_dlg_test.moc"
