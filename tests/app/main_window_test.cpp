// The main window: its buttons, the function dialogs it opens, help and Close.

#include "app/kwx_util_dlg.h"
#include "app/operation_dialogs.h"

#include "app_test_doubles.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using kwx::app::CKwxUtilDlg;
using kwx::app::KwxDialog;
using kwx::app::test::TestDialogContext;

using kwx::app::test::whenModalOpens;

// The tests find buttons by control id. Those about the functions walk the table from
// operationDialogs(), in which an entry with an empty `create` has no dialog: one test covers
// these entries, another the rest, so together they cover the whole table.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsStandInTheirOrder();
    void helpButtonHiddenCloseDefault();
    void canBeMinimised();
    void functionsNotBuiltSaySo();
    void eachOpeningMakesAFreshDialog();
    void closeEndsTheWindow();
    void f1OpensHelp();
};

void MainWindowTest::buttonsStandInTheirOrder() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Kwx Utilities"));
    QVERIFY(!window.windowIcon().isNull());

    struct Expected {
        int id;
        const char* group;
        const char* text;
    };
    // Listed from top to bottom, because the loop also checks the positions. A null group means
    // that the button does not stand in a group box.
    const Expected buttons[] = {
        {1001, ".kwx File Functions", "Merge several KWX files into one..."},
        {1000, ".kwx File Functions", "Save a subset of a KWX file..."},
        {1002, ".kwx File Functions", "Make separate files for each channel..."},
        {1014, ".kwx File Functions", "Save a subset of channels..."},
        {1015, ".kwx File Functions", "Extract Continuous Channels to a .ddt file..."},
        {1003, ".ddt File Functions", "Make separate files for each channel..."},
        {1004, ".ddt File Functions", "Make separate files for different time intervals..."},
        {1016, "More File Functions", "Split a merged KWX file into its sessions..."},
        {1017, "More File Functions", "Show what is in a file..."},
        {1, nullptr, "Close"},
    };
    // Starts below 0 so that a button at the very top would pass too. The comparison is strict, so
    // two buttons side by side fail.
    int previousTop = -1;
    for (const Expected& expected : buttons) {
        auto* button = window.control<QPushButton>(expected.id);
        QVERIFY2(button, qPrintable(QString::number(expected.id)));
        QCOMPARE(button->text(), QString::fromLatin1(expected.text));
        QVERIFY(button->isVisible());
        auto* group = qobject_cast<QGroupBox*>(button->parentWidget());
        // fromLatin1() turns the null group into a null QString, which equals the QString() used
        // when the parent is no group box. Close passes only by standing outside the groups.
        QCOMPARE(group ? group->title() : QString(), QString::fromLatin1(expected.group));
        // Mapped to the window, since a button's own y counts from its group box and would start
        // again in each group.
        const int top = button->mapTo(&window, QPoint(0, 0)).y();
        QVERIFY2(top > previousTop, expected.text);  // top to bottom as listed
        previousTop = top;
    }
    // The ten buttons listed above and the hidden Help button, which is still a child of the
    // window.
    QCOMPARE(window.findChildren<QPushButton*>().size(), 11);
}

void MainWindowTest::helpButtonHiddenCloseDefault() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    window.show();
    auto* help = window.control<QPushButton>(1024);
    QVERIFY(help);
    QCOMPARE(help->text(), QStringLiteral("Help"));
    QVERIFY(!help->isVisible());
    QVERIFY(window.control<QPushButton>(1)->isDefault());
}

void MainWindowTest::canBeMinimised() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    window.show();
    const Qt::WindowFlags flags = window.windowFlags();
    QCOMPARE(window.windowType(), Qt::Window);  // a dialog type gets no minimise button
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint}) {
        QVERIFY2(flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
    }
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.isMinimized());
    window.showMinimized();
    // The window system may change the state with a delay, so QTRY_VERIFY repeats the check while
    // events are handled.
    QTRY_VERIFY(window.isMinimized());
    window.showNormal();
    QTRY_VERIFY(!window.isMinimized());
}

void MainWindowTest::functionsNotBuiltSaySo() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    int notBuilt = 0;
    for (const auto& entry : kwx::app::operationDialogs()) {
        // Checked before the skip below, so every entry must have its button, with or without a
        // dialog.
        QVERIFY(window.control<QPushButton>(entry.buttonId));
        // Entries with a dialog are skipped, as a click would open it modally and hold up the
        // loop.
        if (entry.create) continue;
        // Cleared for each entry, so the comparison sees only the notice from this click.
        t.messages.messages.clear();
        window.control<QPushButton>(entry.buttonId)->click();
        QCOMPARE(t.messages.messages, QStringList{kwx::app::notAvailableNotice()});
        ++notBuilt;
    }
    // Nine functions: the ten buttons listed in buttonsStandInTheirOrder() without Close. A new
    // function changes both tests.
    QCOMPARE(int(kwx::app::operationDialogs().size()), 9);
    qInfo("%d of 9 functions have no dialog in this build", notBuilt);
}

void MainWindowTest::eachOpeningMakesAFreshDialog() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    window.show();
    for (const auto& entry : kwx::app::operationDialogs()) {
        if (!entry.create) continue;
        auto* button = window.control<QPushButton>(entry.buttonId);

        // First opening: change every edit field, then close.
        QString firstTitle;
        // Has to be arranged before the click, because click() does not return while the modal
        // dialog is open.
        whenModalOpens([&](QWidget* modal) {
            firstTitle = modal->windowTitle();
            for (auto* edit : modal->findChildren<QLineEdit*>()) edit->setText("changed");
        });
        button->click();
        // An empty title would mean that the callback never saw a dialog; the entry's file name
        // tells which one failed.
        QVERIFY2(!firstTitle.isEmpty(), entry.fileName);
        // A dialog kept as a hidden child would be found here, and its fields would carry
        // "changed" into the next opening.
        QCOMPARE(window.findChildren<KwxDialog*>().size(), 0);  // destroyed after closing

        // Second opening: nothing of the first is left.
        QStringList secondTexts;
        whenModalOpens([&](QWidget* modal) {
            for (auto* edit : modal->findChildren<QLineEdit*>()) secondTexts << edit->text();
        });
        button->click();
        // Without any text collected, the check below would pass for nothing, so each dialog needs
        // at least one edit field.
        QVERIFY(!secondTexts.isEmpty());
        QVERIFY2(!secondTexts.contains("changed"), entry.fileName);
    }
    QCOMPARE(t.messages.messages, QStringList{});
}

void MainWindowTest::closeEndsTheWindow() {
    TestDialogContext t;
    CKwxUtilDlg window(t.context);
    // exec() blocks until the window closes, so the click is queued first and runs once exec()
    // handles events. exec() also shows the window, which is why show() is not called.
    QTimer::singleShot(0, [&] { window.control<QPushButton>(1)->click(); });
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
}

void MainWindowTest::f1OpensHelp() {
    TestDialogContext t;  // no page there: the viewer is not even asked
    CKwxUtilDlg window(t.context);
    window.show();
    // The key goes to a button, not to the window itself, so the test also covers that F1 gets
    // from a focused child to the help handling.
    window.control(1000)->setFocus();
    QTest::keyClick(window.control(1000), Qt::Key_F1);
    QCOMPARE(t.messages.messages, QStringList{"Failed to launch help."});
    QVERIFY(t.openedUrls.isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
