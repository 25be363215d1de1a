// Dialog 132: its controls, the field checks with their bounds and taking
// order, the channel-mode enabling rule, the Browse buttons and runs through
// the buttons against the operation itself.

#include "app/channel_subset_dlg.h"
#include "operations/channel_subset.h"

#include "app_test_doubles.h"
#include "dialog_controls_check.h"
#include "dialog_test_case.h"
#include "tests/support/kwx_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using kwx::ChannelChoice;
using kwx::ChannelSubset;
using kwx::ChannelSubsetParams;
using kwx::StretchEnd;
using kwx::StretchStart;
using kwx::app::CChannelSubsetDlg;
using kwx::app::test::DialogTestCase;
using kwx::app::test::expectRequests;
using kwx::app::test::kKwxFilter;
using kwx::app::test::ScriptedFileChooser;
using kwx::app::test::shownText;
using kwx::app::test::TestDialogContext;
using kwx::app::test::waitCursorOn;
using kwx::test::KwxBuilder;
using kwx::test::readFileBytes;

namespace {

// Ticks per second for the built recording: multiplying seconds by it gives a block time, so 16 s
// is tick 640000.
constexpr int kTickRate = 40000;
// The controls a run disables while it copies.
const QList<int> kRunControls{1006, 1002, 1005, 1};

// The messages are compared as whole strings, so a change of wording or punctuation in the dialog
// has to be made here too.
const QString kRange128 = QStringLiteral("Please enter an integer between 1 and 128.");
const QString kRange16 = QStringLiteral("Please enter an integer between 1 and 16.");
const QString kNotAnInteger = QStringLiteral("Please enter an integer.");
const QString kNotANumber = QStringLiteral("Please enter a number.");
const QString kBadToken = QStringLiteral("Bad channel number in list -- skipping");

// 15 s of spikes on channels 1..20 (units -1..2), events on channels 1 and 2,
// a continuous block now and then.
KwxBuilder recording() {
    // Spikes on channels 17 to 20 lie outside the dialog's initial range of 1 to 16, so a run with
    // the defaults has something to leave out.
    KwxBuilder builder;
    builder.tickRate(kTickRate).spikeChannels(20).eventChannels(2).slowChannels(1);
    for (int16_t i = 0; i < 60; ++i) {
        // Spikes come every quarter second, 10000 ticks apart, so the last one (i = 59) is at
        // 14.75 s. As 20 is a multiple of 4, a channel keeps one unit: channel 1 gets -1 at i = 0,
        // 20 and 40.
        const int64_t t = int64_t{i} * kTickRate / 4;
        builder.spike(static_cast<int16_t>(1 + i % 20), static_cast<int16_t>(i % 4 - 1), t,
                      {i, -2, 3, -4});
        // The offsets 5, 11 and 3 keep the blocks of one step at different ticks. At i = 0 all
        // four kinds occur together. Events on channel 1 come every 2 s, those on channel 2 every
        // 1.25 s.
        if (i % 8 == 0) builder.event(1, t + 5);
        if (i % 5 == 0) builder.event(2, t + 11);
        if (i % 6 == 0) builder.continuous(0, t + 3, {1, 2, 3, 4, 5});
    }
    return builder;
}

// The fields as the controls show them, in the order they are taken:
// from, to, start time, end time, start event, end event, start mode,
// end mode, channel list, channel mode, analog flag.
QStringList shownFields(const CChannelSubsetDlg& dialog) {
    QStringList shown;
    // The order is that of the taking, not of the ids or the layout: both times come before both
    // event channels. Tests index into the result, so a reordering here must also be made in
    // showInControls() and in the value lists.
    for (int id : {1008, 1009, 1023, 1027, 1025, 1029}) {
        shown << dialog.control<QLineEdit>(id)->text();
    }
    // Turns a radio group into the position of its checked button, or "none" if no button is
    // checked, so that an empty group fails a comparison with a readable value.
    auto checkedIndex = [&](std::initializer_list<int> ids) {
        int index = 0;
        for (int id : ids) {
            if (dialog.control<QRadioButton>(id)->isChecked()) return QString::number(index);
            ++index;
        }
        return QStringLiteral("none");
    };
    // The end modes follow their place in the box: 0 is the end of the file, 1 a time, 2 an event.
    // Control 1030 therefore stands before 1028.
    shown << checkedIndex({1022, 1024}) << checkedIndex({1026, 1030, 1028});
    shown << dialog.control<QLineEdit>(1037)->text();
    shown << checkedIndex({1035, 1036});
    shown << (dialog.control<QCheckBox>(1041)->isChecked() ? "on" : "off");
    return shown;
}

// Puts the values into the controls without clicking (a click takes the fields).
void showInControls(CChannelSubsetDlg& dialog, const QStringList& values) {
    // One index runs through all the controls, so the list needs all eleven values in the order of
    // shownFields().
    int i = 0;
    for (int id : {1008, 1009, 1023, 1027, 1025, 1029}) {
        dialog.control<QLineEdit>(id)->setText(values[i++]);
    }
    // setChecked() does not emit clicked(), which leaves the moment of taking to the test. Any
    // value but "1" selects the first button of the pair.
    dialog.control<QRadioButton>(values[i++] == "1" ? 1024 : 1022)->setChecked(true);
    const int endRadios[] = {1026, 1030, 1028};
    // The value indexes a three-element array, so it must be "0", "1" or "2"; text that is not a
    // number would count as 0.
    dialog.control<QRadioButton>(endRadios[values[i++].toInt()])->setChecked(true);
    dialog.control<QLineEdit>(1037)->setText(values[i++]);
    dialog.control<QRadioButton>(values[i++] == "1" ? 1036 : 1035)->setChecked(true);
    dialog.control<QCheckBox>(1041)->setChecked(values[i++] == "on");
}

// Serves both as the expected opening state and as the expected value of fields that a stopped
// taking never reached.
const QStringList kInitialFields{"1", "16", "0", "1000", "1", "1", "0", "0", "", "0", "on"};

}  // namespace

// Each test builds its own context and dialog, so recorded messages, scripted file answers and
// field values do not carry over from one test or data row to the next. Controls are addressed by
// their numeric ids throughout.
class ChannelSubsetDlgTest : public DialogTestCase {
    Q_OBJECT

private slots:
    void opensWithItsControlsAndInitialValues();
    void channelModeEnablesItsFields();
    void aBadFieldBeforeTheChannelModeKeepsTheEnabling();
    // Qt Test pairs this with the slot of the same name without the suffix and runs that slot once
    // for each row.
    void takingStopsAtTheFirstBadField_data();
    void takingStopsAtTheFirstBadField();
    void browseButtons();
    void runThroughTheButtonsWritesWhatTheOperationWrites();
    void aStoppedRunGivesItsControlsBack();
};

void ChannelSubsetDlgTest::opensWithItsControlsAndInitialValues() {
    TestDialogContext t;
    CChannelSubsetDlg dialog(t.context);
    dialog.show();

    QCOMPARE(dialog.windowTitle(),
             QStringLiteral("Save a subset of channels into a new .kwx file"));
    const QList<std::pair<int, QString>> controls{
        {1001, ""},
        {1002, "Browse..."},
        {1004, ""},
        {1005, "Browse..."},
        {1035, "All in range :"},
        {1008, "1"},
        {1009, "16"},
        {1036, "Individual Channels :"},
        {1037, ""},
        {1022, "At the time (sec):"},
        {1023, "0"},
        {1024, "At the time of an external event on channel:"},
        {1025, "1"},
        {1026, "At the end of the file"},
        {1030, "At the time (sec):"},
        {1027, "1000"},
        {1028, "At the time of an external event on channel:"},
        {1029, "1"},
        {1041, "Save Analog Channels"},
        {1006, "Save a subset now!"},
        {1, "Close"},
    };
    for (const auto& [id, expected] : controls) {
        // Checked before the text is read, so a missing control is reported by its id.
        QVERIFY2(dialog.control(id), qPrintable(QString::number(id)));
        QCOMPARE(shownText(dialog.control(id)), expected);
    }
    QCOMPARE(dialog.control<QLabel>(1039)->text(), QStringLiteral("From:"));
    QCOMPARE(dialog.control<QLabel>(1040)->text(), QStringLiteral("To:"));
    // The labels are searched by type because some have no id listed here. Sorting makes the
    // comparison independent of the order of creation, while an added or lost label still shows
    // up.
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{"(Enter channel numbers seperated by commas)",
                                  "From:", "Original KWX file:", "Save the subset As:", "To:"}));
    QStringList groups;
    for (auto* group : dialog.findChildren<QGroupBox*>()) groups << group->title();
    groups.sort();
    QCOMPARE(groups, (QStringList{"Channel Subset to Save", "End", "Start"}));

    // Each radio group lives in its own box, so that the groups are independent.
    for (const QList<int>& group :
         {QList<int>{1035, 1036}, QList<int>{1022, 1024}, QList<int>{1026, 1030, 1028}}) {
        // Qt makes radio buttons exclusive among siblings, so the buttons of one group must share
        // a parent. If all groups shared one, choosing a start mode would clear the channel mode.
        for (int id : group) {
            QCOMPARE(dialog.control(id)->parentWidget(),
                     dialog.control(group.first())->parentWidget());
        }
    }
    QCOMPARE(shownFields(dialog), kInitialFields);
    QVERIFY(dialog.control<QPushButton>(1)->isDefault());
    auto* progress = dialog.control<QProgressBar>(1007);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 50);
    QCOMPARE(progress->value(), 0);
    QCOMPARE(t.messages.messages, QStringList{});
}

void ChannelSubsetDlgTest::channelModeEnablesItsFields() {
    TestDialogContext t;
    CChannelSubsetDlg dialog(t.context);
    dialog.show();
    // A failed check in here returns from the lambda only; the test is still marked as failed but
    // goes on to its next click.
    auto expectRange = [&](bool range) {
        for (int id : {1039, 1040, 1008, 1009}) QCOMPARE(dialog.control(id)->isEnabled(), range);
        QCOMPARE(dialog.control(1037)->isEnabled(), !range);
        // Nothing else follows the channel mode.
        for (int id : {1023, 1025, 1027, 1029, 1041, 1006}) {
            QVERIFY(dialog.control(id)->isEnabled());
        }
    };
    expectRange(true);
    dialog.control<QRadioButton>(1036)->click();
    expectRange(false);
    // Clicking the checked button again must change nothing; an implementation that flipped the
    // enabling on each click would fail here.
    dialog.control<QRadioButton>(1036)->click();
    expectRange(false);
    dialog.control<QRadioButton>(1035)->click();
    expectRange(true);
    QCOMPARE(t.messages.messages, QStringList{});
}

void ChannelSubsetDlgTest::aBadFieldBeforeTheChannelModeKeepsTheEnabling() {
    // The channel mode is taken last but one: a bad field before it stops the
    // taking, so the mode and the enabling stay as they were.
    TestDialogContext t;
    CChannelSubsetDlg dialog(t.context);
    // One above the upper bound. The start event is field 4 in the taking order and the channel
    // mode field 9, so the taking ends well before the mode.
    dialog.control<QLineEdit>(1025)->setText(QStringLiteral("17"));
    dialog.control<QRadioButton>(1036)->click();
    // A single message also shows that setting the text took nothing by itself; the click did.
    QCOMPARE(t.messages.messages, QStringList{kRange16});
    QVERIFY(dialog.control(1008)->isEnabled());
    QVERIFY(!dialog.control(1037)->isEnabled());

    dialog.control<QLineEdit>(1025)->setText(QStringLiteral("16"));
    // The corrected text counts only once the fields are taken again, which this click brings
    // about. Now 16 passes and the taking gets as far as the mode.
    dialog.control<QRadioButton>(1036)->click();
    QVERIFY(!dialog.control(1008)->isEnabled());
    QVERIFY(dialog.control(1037)->isEnabled());
    // Still just the first message: the second taking added none.
    QCOMPARE(t.messages.messages, QStringList{kRange16});
}

void ChannelSubsetDlgTest::takingStopsAtTheFirstBadField_data() {
    // The value -1 stands for a row without a bad field.
    QTest::addColumn<int>("field");  // index into the taking order of shownFields()
    QTest::addColumn<QString>("badText");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("taken");  // what the bad field shows afterwards
    // Each bad row expects exactly one message, which would fail if the taking went on and
    // complained about a later field.
    auto row = [](const char* name, int field, const QString& bad, const QString& message,
                  const QString& taken) {
        QTest::newRow(name) << field << bad << QStringList{message} << taken;
    };
    // An integer outside its bounds is taken before its message; one that does
    // not parse keeps the value the field had.
    row("from below 1", 0, "0", kRange128, "0");
    row("from negative", 0, "-5", kRange128, "-5");
    row("to above 128", 1, "129", kRange128, "129");
    row("to not an integer", 1, "many", kNotAnInteger, "16");
    // The whole text must be the value.
    row("from a fraction", 0, "2.5", kNotAnInteger, "1");
    row("to with letters after it", 1, "12abc", kNotAnInteger, "16");
    // The comma is not accepted as a decimal sign, and the part before it is not used either: the
    // field goes back to 0, not to 1.
    row("start time with a decimal comma", 2, "1,5", kNotANumber, "0");
    row("end time with a unit", 3, "9 s", kNotANumber, "1000");
    row("start time not a number", 2, "soon", kNotANumber, "0");
    // Empty text is an error and does not count as zero, so the initial 1000 stays.
    row("end time empty", 3, "", kNotANumber, "1000");
    row("start event above 16", 4, "17", kRange16, "17");
    row("end event below 1", 5, "0", kRange16, "0");
    // The number is greater than 2147483647 and so fails as an integer before any bounds are
    // looked at. That is why the message differs from that of 17 and the old value 1 stays.
    row("end event beyond 32 bits", 5, "99999999999", kNotAnInteger, "1");
    // Uses both ends of the channel range and the upper end of the event range. From 128 to 1 also
    // shows that a reversed range brings no message.
    QTest::newRow("all good, bounds included") << -1 << QString() << QStringList{} << QString();
}

void ChannelSubsetDlgTest::takingStopsAtTheFirstBadField() {
    QFETCH(int, field);
    QFETCH(QString, badText);
    QFETCH(QString, taken);
    // Every value differs from its counterpart in kInitialFields; otherwise a field that was taken
    // could not be told from one that was not.
    const QStringList wanted{"128", "1", "1.5", "7.5", "16", "16", "1", "2", "4,5", "1", "off"};
    QStringList typed = wanted;
    if (field >= 0) typed[field] = badText;

    TestDialogContext t;
    CChannelSubsetDlg dialog(t.context);
    // Set without clicks, so that the Browse click below is the only taking and the messages come
    // from it alone.
    showInControls(dialog, typed);
    // Browse takes the fields; choosing a file shows them again.
    t.files.answer(path(QStringLiteral("out.kwx")));
    dialog.control<QPushButton>(1005)->click();

    QTEST(t.messages.messages, "messages");
    QStringList expected = wanted;
    if (field >= 0) {
        // Fields before the bad one show the typed values, those after it their initial ones. For
        // "1,5" in field 2 this gives 128, 1, then 0, then 1000, 1, 1 and so on.
        expected = wanted.mid(0, field) + QStringList{taken} + kInitialFields.mid(field + 1);
    }
    QCOMPARE(shownFields(dialog), expected);
    // A bad field does not keep the chosen file from being entered.
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), path(QStringLiteral("out.kwx")));
}

void ChannelSubsetDlgTest::browseButtons() {
    TestDialogContext t;
    // A recognisable starting folder, so that a cancelled choice can be seen to leave it as it
    // was.
    t.dataPath.set(QStringLiteral("/before/"));
    CChannelSubsetDlg dialog(t.context);

    t.files.cancel();
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QString());
    QCOMPARE(t.dataPath.value(), QStringLiteral("/before/"));

    t.files.answer(QStringLiteral("/rec/day2/a.kwx"));
    dialog.control<QPushButton>(1002)->click();
    QCOMPARE(dialog.control<QLineEdit>(1001)->text(), QStringLiteral("/rec/day2/a.kwx"));
    // Choosing an input stores its folder, with the closing slash and without the file name.
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day2/"));

    t.files.answer(QStringLiteral("/out/b.kwx"));
    dialog.control<QPushButton>(1005)->click();
    QCOMPARE(dialog.control<QLineEdit>(1004)->text(), QStringLiteral("/out/b.kwx"));
    QCOMPARE(t.dataPath.value(), QStringLiteral("/rec/day2/"));  // outputs leave it alone

    using Kind = ScriptedFileChooser::Kind;
    // The cancelled choice counts as a request too, hence two for opening. The input button asks
    // for a file to open, the output button for one to save.
    expectRequests(t.files.requests, {{Kind::Open, kKwxFilter, "kwx"},
                                      {Kind::Open, kKwxFilter, "kwx"},
                                      {Kind::Save, kKwxFilter, "kwx"}});
    QCOMPARE(t.messages.messages, QStringList{});
}

// Runs each case twice, once through the controls and once with parameters filled in by hand, and
// compares messages and output bytes. This checks how the dialog turns its fields into parameters;
// the copying itself is only compared with itself.
void ChannelSubsetDlgTest::runThroughTheButtonsWritesWhatTheOperationWrites() {
    struct Case {
        const char* name;
        QStringList typed;  // in the order of shownFields()
        // Changes only what differs from default-constructed parameters. The empty function of the
        // first case thus also requires those defaults to match the dialog's initial fields.
        std::function<void(ChannelSubsetParams&)> expected;
        QStringList fieldMessages;
    };
    using P = ChannelSubsetParams;
    const QStringList defaults = kInitialFields;
    // Copies the initial fields and replaces single entries by index: {7, "1"} sets the end mode
    // to a time, {10, "off"} clears the analog flag.
    auto with = [&](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList typed = defaults;
        for (const auto& [index, value] : changes) typed[index] = value;
        return typed;
    };
    const Case cases[] = {
        {"defaults", defaults, [](P&) {}, {}},
        {"channels 2 to 3 from 2.5 s to 9 s, no analog",
         with({{0, "2"}, {1, "3"}, {2, "2.5"}, {3, "9"}, {7, "1"}, {10, "off"}}),
         [](P& p) {
             p.fromChannel = 2;
             p.toChannel = 3;
             p.startSeconds = 2.5;
             p.endSeconds = 9.0;
             p.end = StretchEnd::AtTime;
             p.saveAnalog = false;
         },
         {}},
        {"a list with two bad tokens",
         with({{8, "3, x,5 ,0\n17"}, {9, "1"}}),
         [](P& p) {
             // The list goes to the operation as typed, with its spaces, line break and bad
             // tokens; complaints about tokens come from there and not from the field checks.
             p.channels = ChannelChoice::List;
             p.channelListText = "3, x,5 ,0\n17";
         },
         {}},
        {"start and end at events on one channel",
         with({{4, "2"}, {5, "2"}, {6, "1"}, {7, "2"}}),
         [](P& p) {
             p.startEventChannel = 2;
             p.endEventChannel = 2;
             p.start = StretchStart::AtEvent;
             p.end = StretchEnd::AtEvent;
         },
         {}},
        {"end before start",
         with({{2, "6"}, {3, "2"}, {7, "1"}}),
         [](P& p) {
             // The dialog accepts an end before the start without a field message and passes both
             // times on unchanged.
             p.startSeconds = 6.0;
             p.endSeconds = 2.0;
             p.end = StretchEnd::AtTime;
         },
         {}},
        // The to channel is taken out of its bounds; the fields after it are not taken.
        {"a channel out of bounds",
         with({{1, "200"}, {2, "3"}, {10, "off"}}),
         [](P& p) { p.toChannel = 200; },
         {kRange128}},
    };

    const QString source = path(QStringLiteral("rec.kwx"));
    recording().writeTo(source.toStdString());
    for (const Case& c : cases) {
        TestDialogContext t;
        CChannelSubsetDlg dialog(t.context);
        dialog.show();
        t.files.answer(source);
        dialog.control<QPushButton>(1002)->click();
        t.files.answer(path(QStringLiteral("subset.kwx")));
        dialog.control<QPushButton>(1005)->click();
        // Must follow the two Browse clicks. They take the fields and show them again, so values
        // typed earlier would bring their messages too soon, and those after a bad field would be
        // overwritten.
        showInControls(dialog, c.typed);
        // The click takes the fields and then runs even if one was bad. In the last case 200
        // brings the range message and is still used, while the start time stays 0 and analog
        // saving stays on.
        dialog.control<QPushButton>(1006)->click();

        P params;
        params.inputPath = source.toStdString();
        // A separate output file, so that both results exist side by side for the comparison.
        params.outputPath = stdPath(QStringLiteral("expected.kwx"));
        c.expected(params);
        const auto direct = kwx::app::test::runDirectly<ChannelSubset>(params);
        QVERIFY2(direct.result == kwx::RunResult::Completed, c.name);

        // Field messages come first because the fields are taken before the operation starts.
        QCOMPARE(t.messages.messages, c.fieldMessages + direct.messages);
        QVERIFY2(readFileBytes(stdPath(QStringLiteral("subset.kwx"))) ==
                     readFileBytes(params.outputPath),
                 c.name);
        QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
        for (int id : kRunControls) QVERIFY(dialog.control(id)->isEnabled());
        // Override cursors form a stack in Qt, so a null pointer means that each wait cursor set
        // was also restored.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(dialog.isVisible());
    }
}

void ChannelSubsetDlgTest::aStoppedRunGivesItsControlsBack() {
    const QString source = path(QStringLiteral("rec.kwx"));
    KwxBuilder builder = recording();
    // At 16 s the block lies behind the last spike at 14.75 s, so the run has copied data before
    // it fails.
    builder.block(kwx::test::blockHeader(4, 600, 0, 16 * kTickRate, 0, 0));  // no such channel
    builder.writeTo(source.toStdString());

    TestDialogContext t;
    CChannelSubsetDlg dialog(t.context);
    dialog.show();
    QList<bool> enabledDuringRun;
    QList<bool> waitCursorDuringRun;
    // Messages are the one point where the test gets control during a run, so the state of the
    // buttons and the cursor is recorded here.
    t.messages.onMessage = [&](const QString& message) {
        for (int id : kRunControls) enabledDuringRun << dialog.control(id)->isEnabled();
        waitCursorDuringRun << waitCursorOn();
        // Left out for the field message, which comes while the buttons are still enabled and
        // closing is not yet blocked.
        if (message != kNotANumber) dialog.reject();  // the user cannot close it mid-run
    };
    dialog.control<QLineEdit>(1001)->setText(source);
    dialog.control<QLineEdit>(1004)->setText(path(QStringLiteral("subset.kwx")));
    // The taking stops at field 3 and leaves the later fields at their initial values, so the
    // direct run below needs nothing but the two paths.
    dialog.control<QLineEdit>(1027)->setText(QStringLiteral("never"));  // a field message first
    dialog.control<QPushButton>(1006)->click();

    ChannelSubsetParams params;
    params.inputPath = source.toStdString();
    params.outputPath = stdPath(QStringLiteral("expected.kwx"));
    const auto direct = kwx::app::test::runDirectly<ChannelSubset>(params);
    QCOMPARE(direct.result, kwx::RunResult::Failed);
    QCOMPARE(direct.messages.size(), 1);
    // Only the beginning is fixed here; the full text is compared with the dialog's message in the
    // next check.
    QVERIFY(direct.messages[0].startsWith(QStringLiteral("Invalid event channel number 600")));
    QCOMPARE(t.messages.messages, QStringList{kNotANumber} + direct.messages);

    // The field message comes with the wait cursor already on, before the run
    // disables anything; the stop comes with the four buttons disabled.
    QCOMPARE(enabledDuringRun, (QList<bool>{true, true, true, true, false, false, false, false}));
    QCOMPARE(waitCursorDuringRun, (QList<bool>{true, true}));
    // The reject() sent from the message handler had no effect; otherwise the dialog would be
    // hidden by now.
    QVERIFY(dialog.isVisible());

    // The output is finished with what was written before the stop.
    QCOMPARE(readFileBytes(stdPath(QStringLiteral("subset.kwx"))),
             readFileBytes(params.outputPath));
    // A failed run has to restore the same state as a completed one: buttons enabled, progress at
    // 0 and no wait cursor.
    for (int id : kRunControls) QVERIFY(dialog.control(id)->isEnabled());
    QCOMPARE(dialog.control<QProgressBar>(1007)->value(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(ChannelSubsetDlgTest)
#include "channel_subset_dlg_test.moc"
