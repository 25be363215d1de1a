// What a screen reader reads in every function dialog: the accessible name of
// each edit field, check box, list, radio button and radio group, checked as
// a table that must hold every such control; and the order of Tab, which must
// follow the layout (left to right along a row, rows top to bottom).

#include "app/kwx_dialog.h"
#include "app/kwx_util_dlg.h"
#include "app/operation_dialogs.h"

#include "app_test_doubles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QtTest>

#include <memory>

using kwx::app::KwxDialog;
using kwx::app::OperationDialog;
using kwx::app::test::TestDialogContext;

namespace {

// Runs data-driven checks over the application's dialogs. Each row carries a button id, by which
// the test looks up the dialog's entry, creates the dialog with a test context and shows it. The
// name check compares the accessible names given in the table, then subtracts the listed object
// names from those found in the dialog, so a new control without a row fails. The order check
// collects the Tab chain and compares neighbours by position. The main window gets the order check
// alone.
struct ExpectedName {
    const char* dialog;   // the dialog's short name (operation_dialogs.cpp)
    const char* control;  // the widget's object name
    // Compared with a trimmed name, so this text must not begin or end with a blank.
    const char* name;
};

// Rows are matched by dialog and control together, since object names such as edit1001 recur in
// several dialogs.
const ExpectedName kExpectedNames[] = {
    {"save-subset", "edit1001", "Original KWX file:"},
    {"save-subset", "modeGroup", "What to save"},
    {"save-subset", "radio1018", "Save the first"},
    {"save-subset", "edit1003", "MB of the original file to save"},
    {"save-subset", "check1020", "Split into 2 files"},
    {"save-subset", "radio1019", "Save the data from the time range:"},
    {"save-subset", "edit1008", "From (sec):"},
    {"save-subset", "edit1009", "To (sec):"},
    {"save-subset", "check1042", "Subtract range start from all timestamps"},
    {"save-subset", "edit1004", "Save subset As:"},

    {"merge-files", "check1011", "Sort files in chronological order"},
    {"merge-files", "list1009", "Files to merge, in merge order"},
    {"merge-files", "edit1004", "Save the merged file as:"},
    {"merge-files", "edit1012", "Gap between files (sec):"},
    {"merge-files", "check1013", "Add 'FileStart' and 'FileStop' events"},

    {"channel-files", "edit1001", "Original KWX file:"},
    {"channel-files", "edit1004", "Save the header file as:"},
    {"channel-files", "check1016", "Calculate PCA vectors using"},
    {"channel-files", "edit1017", "Waveforms for the PCA vectors"},

    {"save-channel-subset", "edit1001", "Original KWX file:"},
    {"save-channel-subset", "edit1004", "Save the subset As:"},
    {"save-channel-subset", "channelGroup", "Channel Subset to Save"},
    {"save-channel-subset", "radio1035", "All in range :"},
    {"save-channel-subset", "edit1008", "First channel of the range"},
    {"save-channel-subset", "edit1009", "Last channel of the range"},
    {"save-channel-subset", "radio1036", "Individual Channels :"},
    {"save-channel-subset", "edit1037", "Individual channels, separated by commas"},
    {"save-channel-subset", "startGroup", "Start"},
    {"save-channel-subset", "radio1022", "At the time (sec):"},
    {"save-channel-subset", "edit1023", "Start time (sec)"},
    {"save-channel-subset", "radio1024", "At the time of an external event on channel:"},
    {"save-channel-subset", "edit1025", "Start event channel"},
    {"save-channel-subset", "endGroup", "End"},
    {"save-channel-subset", "radio1026", "At the end of the file"},
    {"save-channel-subset", "radio1030", "At the time (sec):"},
    {"save-channel-subset", "edit1027", "End time (sec)"},
    {"save-channel-subset", "radio1028", "At the time of an external event on channel:"},
    {"save-channel-subset", "edit1029", "End event channel"},
    {"save-channel-subset", "check1041", "Save Analog Channels"},

    {"extract-continuous", "edit1001", "Original KWX file:"},
    {"extract-continuous", "edit1004", "Output DDT file for the Continuous Data :"},
    {"extract-continuous", "check1041", "Write out a new KWX without the Continuous Data"},
    {"extract-continuous", "edit1006", "Output KWX file (stripped of Continuous Data) :"},

    {"split-ddt-by-channel", "edit1001", "Original DDT file:"},
    {"split-ddt-by-channel", "edit1004", "Base Output File Name :"},

    {"split-ddt-by-time", "edit1001", "Original DDT file:"},
    {"split-ddt-by-time", "edit1025", "Time range for entire file (seconds)"},
    {"split-ddt-by-time", "edit1027", "Seconds of data in each output file"},
    {"split-ddt-by-time", "edit1028", "Number of output files"},
    {"split-ddt-by-time", "edit1029", "MB in each output file"},
    {"split-ddt-by-time", "edit1031", "Seconds in the leftover file"},
    {"split-ddt-by-time", "edit1030", "MB in the leftover file"},
    {"split-ddt-by-time", "edit1004", "Base Output File Name :"},

    {"unmerge-files", "edit1001",
     "Merged KWX file (merged with 'FileStart' and 'FileStop' events):"},
    {"unmerge-files", "edit1004", "Base Output File Name :"},

    {"recording-view", "edit1001", "KWX or DDT file (Browse, or drop it here):"},
    {"recording-view", "list1033", "Problems and notes"},
};

// Asks the accessibility layer instead of a widget property, so a name that comes from a buddy
// label or from the control's own text counts too. A widget without an interface gives an empty
// string, which then fails against the table.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The controls a screen reader must be able to name: edit fields, check boxes,
// lists, radio buttons and the widget that holds each radio group.
QSet<QString> namedControls(const QWidget& dialog) {
    // A set, because the parent of several radio buttons is added once per button but needs one
    // row.
    QSet<QString> names;
    for (auto* widget : dialog.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QListWidget*>(widget)) {
            names << widget->objectName();
        }
        if (qobject_cast<QRadioButton*>(widget)) {
            // The direct parent is taken for the group, so radio buttons have to sit directly in a
            // widget with an object name.
            names << widget->objectName() << widget->parentWidget()->objectName();
        }
    }
    return names;
}

// The widgets Tab reaches, in the order it reaches them (disabled ones too:
// which are enabled depends on the dialog's state).
QList<QWidget*> tabChain(QWidget& window) {
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk ends on meeting the window again.
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        // The ring also holds labels and containers. A widget stays only if it lies in this
        // window, is not hidden within it and accepts focus by Tab; StrongFocus contains the Tab
        // bit and passes, ClickFocus alone does not.
        if (window.isAncestorOf(w) && w->isVisibleTo(&window) &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            chain << w;
        }
    }
    return chain;
}

// Empty when `next` follows `previous` in reading order: to its right in the
// same row, or in a lower row.
QString readingOrderBreak(QWidget& window, QWidget* previous, QWidget* next) {
    // Mapped to the window, because widgets in different group boxes have positions relative to
    // their own parents.
    const QRect a(previous->mapTo(&window, QPoint(0, 0)), previous->size());
    const QRect b(next->mapTo(&window, QPoint(0, 0)), next->size());
    // One row means that the centres differ by less than half the smaller height. With heights of
    // 20 and 24 the limit is 10: centres at 100 and 108 share a row, 100 and 110 do not.
    const bool sameRow =
        std::abs(a.center().y() - b.center().y()) < std::min(a.height(), b.height()) / 2;
    // Both comparisons are strict, so equal left edges in one row count as a break.
    if (sameRow ? b.left() > a.left() : b.center().y() > a.center().y()) return {};
    return QStringLiteral("%1 (%2,%3) before %4 (%5,%6)")
        .arg(previous->objectName())
        .arg(a.left())
        .arg(a.center().y())
        .arg(next->objectName())
        .arg(b.left())
        .arg(b.center().y());
}

// A failed QVERIFY2 leaves only this function, so the callers have it as their last step.
void expectTabFollowsTheLayout(QWidget& window) {
    const QList<QWidget*> chain = tabChain(window);
    // With fewer than two widgets the loop would compare nothing and pass.
    QVERIFY2(chain.size() >= 2, qPrintable(window.objectName()));
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QString broken = readingOrderBreak(window, chain[i - 1], chain[i]);
        QVERIFY2(broken.isEmpty(), qPrintable(window.objectName() + ": " + broken));
    }
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void everyFieldHasItsName_data();
    void everyFieldHasItsName();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();
    void mainWindowTabFollowsTheLayout();
};

void AccessibleNamesTest::everyFieldHasItsName_data() {
    QTest::addColumn<int>("buttonId");
    for (const OperationDialog& entry : kwx::app::operationDialogs()) {
        // An entry without a create function has no dialog to build, so it gets no row.
        if (entry.create) QTest::newRow(entry.fileName) << entry.buttonId;
    }
}

void AccessibleNamesTest::everyFieldHasItsName() {
    QFETCH(int, buttonId);
    const OperationDialog& entry = *kwx::app::operationDialogForButton(buttonId);
    // Declared before the dialog and therefore destroyed after it, so the context outlives its
    // user.
    TestDialogContext t;
    std::unique_ptr<KwxDialog> dialog = entry.create(t.context, nullptr);
    dialog->show();

    QSet<QString> listed;
    for (const ExpectedName& expected : kExpectedNames) {
        // The wrappers compare characters; two plain char pointers would compare addresses.
        if (QLatin1String(expected.dialog) != QLatin1String(entry.fileName)) continue;
        auto* widget = dialog->findChild<QWidget*>(QLatin1String(expected.control));
        // A row for a control that the dialog no longer has fails here, so the table cannot keep
        // stale rows.
        QVERIFY2(widget, expected.control);
        QCOMPARE(accessibleName(widget), QString::fromUtf8(expected.name));
        listed << QLatin1String(expected.control);
    }
    // The table holds every control that needs a name.
    QSet<QString> unlisted = namedControls(*dialog) - listed;
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringList(unlisted.values()).join(", ")));
}

// Uses the same rows, so a dialog added to the list gets both checks.
void AccessibleNamesTest::tabFollowsTheLayout_data() { everyFieldHasItsName_data(); }

void AccessibleNamesTest::tabFollowsTheLayout() {
    QFETCH(int, buttonId);
    TestDialogContext t;
    std::unique_ptr<KwxDialog> dialog =
        kwx::app::operationDialogForButton(buttonId)->create(t.context, nullptr);
    // Showing the dialog makes its layouts set the geometry; before that the positions to compare
    // would mean nothing.
    dialog->show();
    expectTabFollowsTheLayout(*dialog);
}

void AccessibleNamesTest::mainWindowTabFollowsTheLayout() {
    TestDialogContext t;
    kwx::app::CKwxUtilDlg window(t.context);
    window.show();
    expectTabFollowsTheLayout(window);
}

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
