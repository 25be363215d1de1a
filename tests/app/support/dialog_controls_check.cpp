/*
 * Looks up each listed control by its id and compares it with its row, stopping at the first
 * difference.
 */
#include "dialog_controls_check.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace kwx::app::test {

QString shownText(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

// QVERIFY2 returns from this function only, so after a failure the calling test goes on to its
// next statement, although Qt Test has marked it as failed.
void expectControls(const KwxDialog& dialog, const QList<ExpectedControl>& controls) {
    for (const ExpectedControl& expected : controls) {
        const QString id = QStringLiteral("control %1").arg(expected.id);
        QWidget* widget = dialog.control(expected.id);
        QVERIFY2(widget, qPrintable(id + QStringLiteral(" is missing")));
        const QString text = shownText(widget);
        QVERIFY2(
            text == expected.text,
            qPrintable(id + QStringLiteral(" shows '%1', expected '%2'").arg(text, expected.text)));
        QVERIFY2(widget->isEnabled() == expected.enabled,
                 qPrintable(id + (expected.enabled ? " is disabled" : " is enabled")));
        // A readOnly value given for a button or a label is passed over without a failure.
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && expected.readOnly) {
            QVERIFY2(edit->isReadOnly() == *expected.readOnly,
                     qPrintable(id + (*expected.readOnly ? " is editable" : " is read-only")));
        }
    }
}

}  // namespace kwx::app::test
