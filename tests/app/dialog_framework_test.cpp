// The pieces every dialog is built from: filters, path parts, controls by id,
// the operation host, F1 help and the worker guard.

#include "app/dialog_run_events.h"
#include "app/file_chooser.h"
#include "app/help_launcher.h"
#include "app/message_sink.h"
#include "app/path_parts.h"

#include "app_test_doubles.h"
#include "fields_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using kwx::app::DialogRunEvents;
using kwx::app::test::FieldsDialog;
using kwx::app::test::TestDialogContext;

// Tests the parts that dialogs share: filter strings, path splitting, lookup of controls by id,
// the run events that drive those controls, F1 help and message boxes. Most tests put a
// FieldsDialog on a TestDialogContext, which records messages and opened pages for later checks.
// Tests of real boxes use MessageBoxSink instead; they register a handler with whenModalOpens
// before the call that shows the box, because the box must be read and answered while that call is
// still running. Functions ending in _data fill the rows for the test of the same name.
class DialogFrameworkTest : public QObject {
    Q_OBJECT

private slots:
    void filtersBecomeQtNameFilters_data();
    void filtersBecomeQtNameFilters();
    void pathsSplitIntoFolderNameAndExtension_data();
    void pathsSplitIntoFolderNameAndExtension();
    void controlsAreFoundByTheirIds();
    void hostDrivesTheDialogsControls();
    void hostTakesBackTheWaitCursor();
    void hostLetsPendingEventsThrough();
    void dialogStaysOpenWhileAWorkerRuns();
    void f1OpensTheHelpPage_data();
    void f1OpensTheHelpPage();
    void helpPageBesideTheProgramOrInstalled_data();
    void helpPageBesideTheProgramOrInstalled();
    void messageBoxHasTheTextAndOneOkButton();
    void boxIcons_data();
    void boxIcons();
    void noticeHasItsCaptionAndTheExclamationIcon();
    void noticesAndErrorsShowAlike_data();
    void noticesAndErrorsShowAlike();
};

// A filter string alternates descriptions and patterns, separated by bars, and closes with two
// bars. Each pair becomes one Qt name filter with its patterns in parentheses.
void DialogFrameworkTest::filtersBecomeQtNameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");
    // "*.*" has to become "*", since as a Qt wildcard it would ask for a dot and leave out names
    // without an extension.
    QTest::newRow("kwx") << "Corvane Files (*.kwx)|*.kwx|All Files (*.*)|*.*||"
                         << QStringList{"Corvane Files (*.kwx)", "All Files (*)"};
    QTest::newRow("header") << "Corvane Header Files (*.kwx0)|*.kwx0|All Files (*.*)|*.*||"
                            << QStringList{"Corvane Header Files (*.kwx0)", "All Files (*)"};
    // Semicolons between patterns turn into blanks, the separator Qt expects, and the missing
    // parentheses are added.
    QTest::newRow("several patterns, no parentheses")
        << "Recordings|*.kwx;*.ddt||" << QStringList{"Recordings (*.kwx *.ddt)"};
    // What stands in the description's parentheses is replaced, so "Old (*.dat)" with the pattern
    // *.kwx gives "Old (*.kwx)".
    QTest::newRow("patterns decide over the description")
        << "Old (*.dat)|*.kwx||" << QStringList{"Old (*.kwx)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("description without patterns is dropped") << "Lonely||" << QStringList{};
}

void DialogFrameworkTest::filtersBecomeQtNameFilters() {
    QFETCH(QString, filter);
    QTEST(kwx::app::nameFiltersFrom(filter), "nameFilters");
}

// The folder keeps its closing slash and the extension its dot, so in every row the three parts
// joined give the path again.
void DialogFrameworkTest::pathsSplitIntoFolderNameAndExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("file") << "/rec/day1/a.kwx"
                          << "/rec/day1/"
                          << "a"
                          << ".kwx";
    // Only the last dot starts the extension: "a.b.ddt" splits into "a.b" and ".ddt".
    QTest::newRow("two dots") << "/rec/a.b.ddt"
                              << "/rec/"
                              << "a.b"
                              << ".ddt";
    // A dot before the last slash belongs to the folder, so this name has no extension.
    QTest::newRow("dot in a folder") << "/rec.d/a"
                                     << "/rec.d/"
                                     << "a"
                                     << "";
    QTest::newRow("root") << "/a.kwx"
                          << "/"
                          << "a"
                          << ".kwx";
    QTest::newRow("no folder") << "a.kwx"
                               << ""
                               << "a"
                               << ".kwx";
    QTest::newRow("folder only") << "/rec/"
                                 << "/rec/"
                                 << ""
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
#if !defined(_WIN32)
    // Only the slash after "x" separates here, so the drive letter and the backslashes stay in the
    // name. On Windows a backslash is a separator, which is why the row is left out there.
    QTest::newRow("backslash is part of a name here") << "/x/D:\\rec\\a.kwx"
                                                      << "/x/"
                                                      << "D:\\rec\\a"
                                                      << ".kwx";
#endif
}

void DialogFrameworkTest::pathsSplitIntoFolderNameAndExtension() {
    QFETCH(QString, path);
    const auto parts = kwx::app::splitPath(path);
    QTEST(parts.driveAndFolder, "folder");
    QTEST(parts.name, "name");
    QTEST(parts.extension, "extension");
}

// A lookup gives null both for an unknown id and for a control of another kind than the one asked
// for, so a caller cannot tell the two apart from the result.
void DialogFrameworkTest::controlsAreFoundByTheirIds() {
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    QCOMPARE(dialog.control(1001)->objectName(), QStringLiteral("edit1001"));
    QCOMPARE(dialog.control(2)->objectName(), QStringLiteral("button2"));
    QVERIFY(dialog.control<QProgressBar>(1007) != nullptr);
    QVERIFY(dialog.control<QLineEdit>(1007) == nullptr);  // wrong kind
    QVERIFY(dialog.control(9999) == nullptr);
}

void DialogFrameworkTest::hostDrivesTheDialogsControls() {
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    DialogRunEvents& host = dialog.runEvents();
    // Status text goes to the control named here, so the id is set before the first call of
    // status().
    host.setStatusControl(1014);

    host.progressRange(0, 50);
    host.progress(17);
    // The progress calls name no control; the host finds the bar with id 1007 by itself.
    auto* bar = dialog.control<QProgressBar>(1007);
    QCOMPARE(bar->maximum(), 50);
    QCOMPARE(bar->value(), 17);

    host.setControlsEnabled({1006, 2}, false);
    QVERIFY(!dialog.control(1006)->isEnabled());
    QVERIFY(!dialog.control(2)->isEnabled());
    // A control that is not in the list keeps its state.
    QVERIFY(dialog.control(1001)->isEnabled());
    host.setControlsEnabled({1006, 2, 4242}, true);  // an unknown id is ignored
    QVERIFY(dialog.control(1006)->isEnabled());

    host.status("Reading channel 3");
    QCOMPARE(dialog.control<QLabel>(1014)->text(), QStringLiteral("Reading channel 3"));

    host.error("Cannot open original data file '/x/y.kwx'");
    QCOMPARE(t.messages.messages, QStringList{"Cannot open original data file '/x/y.kwx'"});

    QVERIFY(!host.cancelRequested());
    // The request stays set until clearCancel() takes it back; asking for it does not reset it.
    host.requestCancel();
    QVERIFY(host.cancelRequested());
    host.clearCancel();
    QVERIFY(!host.cancelRequested());
}

// Qt keeps override cursors on a stack, and each one set needs its own restore. The host must
// therefore set only one however often it is told to, or a single setWaitCursor(false) would leave
// a wait cursor behind.
void DialogFrameworkTest::hostTakesBackTheWaitCursor() {
    TestDialogContext t;
    {
        FieldsDialog dialog(t.context);
        DialogRunEvents& host = dialog.runEvents();
        host.setWaitCursor(true);
        host.setWaitCursor(true);  // once is enough
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        host.setWaitCursor(false);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Left on deliberately, so that the end of the scope destroys the dialog with the cursor
        // still set.
        host.setWaitCursor(true);
    }  // a worker that forgot the cursor: the dialog's end takes it back
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void DialogFrameworkTest::hostLetsPendingEventsThrough() {
    // A Cancel click queued while the worker runs reaches its handler.
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    DialogRunEvents& host = dialog.runEvents();
    QObject::connect(dialog.control<QPushButton>(1006), &QPushButton::clicked,
                     [&host] { host.requestCancel(); });
    // A queued call only posts the click. The handler has not run when the next line checks the
    // flag; it runs inside dispatchPending().
    QMetaObject::invokeMethod(dialog.control<QPushButton>(1006), "click", Qt::QueuedConnection);
    QVERIFY(!host.cancelRequested());
    host.dispatchPending();
    QVERIFY(host.cancelRequested());
}

void DialogFrameworkTest::dialogStaysOpenWhileAWorkerRuns() {
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.show();
    // The lambda works on locals by reference and has finished when runWorker() returns. A failing
    // QVERIFY in it leaves only the lambda, so the checks after the call still run, though the
    // test is marked as failed.
    dialog.runWorker([&] {
        QVERIFY(dialog.workerRunning());
        dialog.reject();           // Escape
        // close() returns false when the dialog refuses the close event.
        QVERIFY(!dialog.close());  // the title bar's close button
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    });
    QVERIFY(!dialog.workerRunning());
    // The same call that had no effect during the run now hides the dialog, so the guard ends with
    // the worker.
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

// The URL count is the number of attempts, not of successes. Without a viewer the page is tried
// once and the message follows; with the page missing the viewer is not asked at all, so the count
// is 0 with the same message.
void DialogFrameworkTest::f1OpensTheHelpPage_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("pageExists");
    QTest::addColumn<bool>("viewerWorks");
    QTest::addColumn<int>("urlsOpened");
    QTest::addColumn<QStringList>("messages");
    const QStringList failed{"Failed to launch help."};
    QTest::newRow("F1") << int(Qt::NoModifier) << true << true << 1 << QStringList{};
    QTest::newRow("keypad modifier does not matter")
        << int(Qt::KeypadModifier) << true << true << 1 << QStringList{};
    QTest::newRow("no viewer") << int(Qt::NoModifier) << true << false << 1 << failed;
    QTest::newRow("page missing") << int(Qt::NoModifier) << false << true << 0 << failed;
    // With Shift, Ctrl or Alt the key is not the help key: no page is opened and no message
    // appears either.
    QTest::newRow("Shift+F1") << int(Qt::ShiftModifier) << true << true << 0 << QStringList{};
    QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier) << true << true << 0 << QStringList{};
    QTest::newRow("Alt+F1") << int(Qt::AltModifier) << true << true << 0 << QStringList{};
}

void DialogFrameworkTest::f1OpensTheHelpPage() {
    QFETCH(int, modifiers);
    QFETCH(bool, pageExists);
    QFETCH(bool, viewerWorks);
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("kwxutil.html"));
    if (pageExists) {
        // Opening for writing creates an empty file, which is enough, as only its existence
        // matters here.
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The context gets the path whether or not the file exists, so the missing page shows up only
    // when F1 is pressed.
    TestDialogContext t(page);
    t.viewerWorks = viewerWorks;
    FieldsDialog dialog(t.context);
    dialog.show();
    dialog.edit(1001)->setFocus();

    // Pressed in an edit field, the key reaches the dialog.
    QTest::keyClick(dialog.edit(1001), Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QTEST(int(t.openedUrls.size()), "urlsOpened");
    // The list is empty in the rows that open nothing, and first() must not be called on an empty
    // list.
    if (!t.openedUrls.isEmpty()) QCOMPARE(t.openedUrls.first(), QUrl::fromLocalFile(page));
    QTEST(t.messages.messages, "messages");
}

void DialogFrameworkTest::helpPageBesideTheProgramOrInstalled_data() {
    QTest::addColumn<bool>("beside");     // bin/kwxutil.html exists (a build folder)
    QTest::addColumn<bool>("installed");  // share/kwxutil/kwxutil.html exists
    QTest::addColumn<QString>("found");   // relative to the prefix
    QTest::newRow("build folder") << true << false << "bin/kwxutil.html";
    QTest::newRow("installed") << false << true << "share/kwxutil/kwxutil.html";
    QTest::newRow("both: the one beside") << true << true << "bin/kwxutil.html";
    // With no page anywhere the path beside the program is still returned, so the failure is
    // reported at F1 and not earlier.
    QTest::newRow("neither: beside, missing") << false << false << "bin/kwxutil.html";
}

void DialogFrameworkTest::helpPageBesideTheProgramOrInstalled() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, found);
    // The layout `cmake --install` makes: bin/kwxutil and share/kwxutil/kwxutil.html.
    QCOMPARE(kwx::app::HelpLauncher::installedPageFolder(), QStringLiteral("../share/kwxutil"));
    QTemporaryDir prefix;
    // Both folders exist in every row, so the rows differ only in which page files are there.
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    QDir(prefix.path()).mkpath(QStringLiteral("share/kwxutil"));
    auto touch = [](const QString& file) {
        QFile page(file);
        QVERIFY(page.open(QIODevice::WriteOnly));
    };
    if (beside) touch(prefix.filePath(QStringLiteral("bin/kwxutil.html")));
    if (installed) touch(prefix.filePath(QStringLiteral("share/kwxutil/kwxutil.html")));

    // No program file is ever created at this path; the folders are worked out from the path
    // alone.
    const QString page =
        kwx::app::HelpLauncher::pageFor(prefix.filePath(QStringLiteral("bin/kwxutil")));
    // The strings are compared as they are, so the ".." of the installed folder must be resolved:
    // the result is share/kwxutil/kwxutil.html under the prefix, not
    // bin/../share/kwxutil/kwxutil.html.
    QCOMPARE(page, prefix.filePath(found));

    // F1 opens the page found, or says it cannot.
    TestDialogContext t(page);
    FieldsDialog dialog(t.context);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    // One existing page is enough for F1 to succeed. In the row with neither, nothing is opened
    // and the message appears.
    if (beside || installed) {
        QCOMPARE(t.openedUrls, QList<QUrl>{QUrl::fromLocalFile(prefix.filePath(found))});
        QCOMPARE(t.messages.messages, QStringList{});
    } else {
        QCOMPARE(t.openedUrls, QList<QUrl>{});
        QCOMPARE(t.messages.messages, QStringList{"Failed to launch help."});
    }
}

void DialogFrameworkTest::messageBoxHasTheTextAndOneOkButton() {
    // A run has the wait cursor on; the box gets the arrow while it is up.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString caption, text;
    QList<QMessageBox::StandardButton> buttons;
    // Starts as the wait cursor, so the check for the arrow fails if the handler never sees a box.
    Qt::CursorShape cursorDuringBox = Qt::WaitCursor;
    kwx::app::test::whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        caption = box->windowTitle();
        text = box->text();
        for (auto* button : box->buttons()) buttons << box->standardButton(button);
        cursorDuringBox = QGuiApplication::overrideCursor()->shape();
        // The click closes the box and lets showMessage() return; without it the test would hang
        // on the open box.
        box->button(QMessageBox::Ok)->click();
    });
    kwx::app::MessageBoxSink().showMessage(QStringLiteral("Cannot open subset data file ''"));
    QCOMPARE(caption, QStringLiteral("KwxUtil"));
    QCOMPARE(text, QStringLiteral("Cannot open subset data file ''"));
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(cursorDuringBox, Qt::ArrowCursor);
    // The arrow was only laid over the run's cursor, which must be back once the box is gone.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Takes back the cursor set at the top. Override cursors belong to the whole application, and
    // the wait cursor tests expect none at their end.
    QGuiApplication::restoreOverrideCursor();
}

// The setting changes only the icon of plain messages: a warning sign by default, none when the
// host is told so. A second test uses the same rows.
void DialogFrameworkTest::boxIcons_data() {
    QTest::addColumn<bool>("hostWithoutIcon");
    QTest::addColumn<QMessageBox::Icon>("messageIcon");
    QTest::newRow("messages of most functions") << false << QMessageBox::Warning;
    QTest::newRow("messages of the per-channel files") << true << QMessageBox::NoIcon;
}

// A host told to show its messages without an icon does so; its notices
// (the eigen routine's) keep their caption and icon either way.
void DialogFrameworkTest::boxIcons() {
    QFETCH(bool, hostWithoutIcon);
    QFETCH(QMessageBox::Icon, messageIcon);
    // Holds copies of what the box showed, because the box is gone by the time the checks run.
    struct Box {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QMessageBox::StandardButton> buttons;
    };
    QList<Box> boxes;
    kwx::app::MessageBoxSink sink;
    // Called again before each box, so that a handler is in place for the message and another for
    // the notice.
    auto recordNextBox = [&] {
        kwx::app::test::whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            Box seen{box->windowTitle(), box->text(), box->icon(), {}};
            for (auto* button : box->buttons()) seen.buttons << box->standardButton(button);
            boxes << seen;
            box->button(QMessageBox::Ok)->click();
        });
    };
    TestDialogContext t;
    // Combines the real sink with the test context's other parts, so actual boxes come up instead
    // of entries in the message recorder.
    kwx::app::DialogContext context{sink, t.files, t.help, t.dataPath};
    FieldsDialog dialog(context);
    DialogRunEvents& host = dialog.runEvents();
    host.setMessagesWithoutIcon(hostWithoutIcon);

    recordNextBox();
    host.error("Cannot open original data file '/x.kwx'");
    recordNextBox();
    host.notice("Too many iterations in routine jacobi", "Message");

    // Checked before the list is indexed: on a mismatch the macro leaves the function, so boxes[0]
    // and boxes[1] are not read from a shorter list.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].caption, QStringLiteral("KwxUtil"));
    QCOMPARE(boxes[0].text, QStringLiteral("Cannot open original data file '/x.kwx'"));
    QCOMPARE(boxes[0].icon, messageIcon);
    QCOMPARE(boxes[1].caption, QStringLiteral("Message"));
    QCOMPARE(boxes[1].text, QStringLiteral("Too many iterations in routine jacobi"));
    // The notice keeps its warning sign in both rows, while the icon of the error above follows
    // the setting.
    QCOMPARE(boxes[1].icon, QMessageBox::Warning);
    for (const Box& box : boxes) {
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }
}

void DialogFrameworkTest::noticeHasItsCaptionAndTheExclamationIcon() {
    // The host passes a notice on with its caption, apart from the messages.
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.runEvents().notice("Too many iterations in routine jacobi", "Message");
    // The recorder stores the caption first, although notice() takes the text first. The extra
    // parentheses keep the macro from splitting its argument at the comma inside the braces.
    QCOMPARE(t.messages.notices,
             (QList<QStringList>{{"Message", "Too many iterations in routine jacobi"}}));
    QCOMPARE(t.messages.messages, QStringList{});

    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    // The first half saw only what the host hands on; from here the real sink shows the same
    // notice, and the box itself is checked.
    kwx::app::test::whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (auto* button : box->buttons()) buttons << box->standardButton(button);
        box->button(QMessageBox::Ok)->click();
    });
    kwx::app::MessageBoxSink().showNotice(QStringLiteral("Too many iterations in routine jacobi"),
                                          QStringLiteral("Message"));
    QCOMPARE(caption, QStringLiteral("Message"));
    QCOMPARE(text, QStringLiteral("Too many iterations in routine jacobi"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

// Qt Test finds rows by function name, so sharing them takes this forwarding function.
void DialogFrameworkTest::noticesAndErrorsShowAlike_data() { boxIcons_data(); }

// The severity reaches the dialog with the message; a dialog shows a notice
// in the same box as an error, and the run's result says whether it failed.
void DialogFrameworkTest::noticesAndErrorsShowAlike() {
    QFETCH(bool, hostWithoutIcon);
    QFETCH(QMessageBox::Icon, messageIcon);
    QList<QStringList> boxes;  // caption, text, icon
    kwx::app::MessageBoxSink sink;
    TestDialogContext t;
    kwx::app::DialogContext context{sink, t.files, t.help, t.dataPath};
    FieldsDialog dialog(context);
    DialogRunEvents& host = dialog.runEvents();
    host.setMessagesWithoutIcon(hostWithoutIcon);
    for (const kwx::Severity severity : {kwx::Severity::Error, kwx::Severity::Notice}) {
        kwx::app::test::whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            // The icon is stored as its number in text form, so that one string list describes the
            // whole box and can be compared at once.
            boxes << QStringList{box->windowTitle(), box->text(), QString::number(box->icon())};
            box->button(QMessageBox::Ok)->click();
        });
        // The empty caption comes out as the usual "KwxUtil". Sent this way, a notice also follows
        // the icon setting, unlike one sent through notice() with a caption of its own.
        host.message({severity, "Bad channel number in list -- skipping", ""});
    }
    const QStringList expected{QStringLiteral("KwxUtil"),
                               QStringLiteral("Bad channel number in list -- skipping"),
                               QString::number(messageIcon)};
    // Two equal entries are expected, the error's and then the notice's, so a missing box fails
    // the comparison as well as a differing one.
    QCOMPARE(boxes, (QList<QStringList>{expected, expected}));
}

// Creates the QApplication that widgets, cursors and key events need before any test function
// runs.
QTEST_MAIN(DialogFrameworkTest)
#include "dialog_framework_test.moc"
