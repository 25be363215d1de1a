/*
 * Moves values between a dialog's fields and its controls in the one direction fixed at
 * construction, so a single list of calls serves both ways. Text and number calls go through
 * controlText() and setControlText(), which find the widget by id through the dialog; check boxes
 * and radio buttons read or set the widget's state directly. The calls share failed_: once fail()
 * has set it, later exchange calls return at once, so the order of the list decides which bad
 * field is reported.
 */
#include "app/field_exchange.h"

#include "app/dialog_context.h"
#include "app/kwx_dialog.h"
#include "app/leading_number.h"
#include "app/message_sink.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace kwx::app {

FieldExchange::FieldExchange(KwxDialog& dialog, Direction direction)
    : dialog_(dialog), direction_(direction) {}

QString FieldExchange::notAnInteger() { return QStringLiteral("Please enter an integer."); }
QString FieldExchange::notANumber() { return QStringLiteral("Please enter a number."); }
QString FieldExchange::integerOutOfRange(int32_t minimum, int32_t maximum) {
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum);
}

// A missing control is only logged. Callers get null, which qobject_cast passes on as null, so the
// exchange carries on without that control.
QWidget* FieldExchange::find(int controlId) const {
    QWidget* widget = dialog_.control(controlId);
    if (!widget) qWarning("Field exchange: the dialog has no control %d", controlId);
    return widget;
}

// Without an edit or label under the id the result is an empty string, so taking a text field then
// empties it.
QString FieldExchange::controlText(int controlId) const {
    QWidget* widget = find(controlId);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return QString();
}

void FieldExchange::setControlText(int controlId, const QString& text) {
    QWidget* widget = find(controlId);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
}

// Uses dialog_.control() rather than find(), as reading the text has already logged a missing
// control.
void FieldExchange::fail(int controlId, const QString& message) {
    failed_ = true;
    dialog_.context().messages.showMessage(message);
    if (QWidget* widget = dialog_.control(controlId)) {
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    }
}

void FieldExchange::text(int controlId, QString& field) {
    if (failed_) return;
    if (taking()) {
        field = controlText(controlId);
    } else {
        setControlText(controlId, field);
    }
}

// The field is written only after the whole text parsed, so a rejected text leaves the old value
// in place.
void FieldExchange::integer(int controlId, int32_t& field) {
    if (failed_) return;
    if (!taking()) {
        setControlText(controlId, QString::number(field));
        return;
    }
    const auto value = readWholeInteger(controlText(controlId).toStdString());
    if (!value) {
        fail(controlId, notAnInteger());
        return;
    }
    field = *value;
}

// Bounds are checked after the value is stored, and only when taking. With bounds 1 to 10, typing
// 50 leaves 50 in the field and marks the exchange failed; showing 50 raises no message.
void FieldExchange::integer(int controlId, int32_t& field, int32_t minimum, int32_t maximum) {
    integer(controlId, field);
    if (failed_ || !taking()) return;
    if (field < minimum || field > maximum) fail(controlId, integerOutOfRange(minimum, maximum));
}

void FieldExchange::number(int controlId, double& field) {
    if (failed_) return;
    if (!taking()) {
        // Up to 15 significant digits without trailing zeros: 0.1 shows as "0.1", and one third as
        // "0.333333333333333", so a value taken back can differ from the stored one in its last
        // bits.
        setControlText(controlId, QString::number(field, 'g', 15));
        return;
    }
    const auto value = readWholeDouble(controlText(controlId).toStdString());
    // The parser may accept "inf" or "nan", so finiteness is tested separately before the field is
    // touched.
    if (!value || !std::isfinite(*value)) {
        fail(controlId, notANumber());
        return;
    }
    field = *value;
}

void FieldExchange::check(int controlId, int32_t& field) {
    if (failed_) return;
    auto* box = qobject_cast<QCheckBox*>(find(controlId));
    if (!box) return;
    if (taking()) {
        switch (box->checkState()) {
            case Qt::Unchecked: field = 0; break;
            case Qt::Checked: field = 1; break;
            case Qt::PartiallyChecked: field = 2; break;
        }
    } else {
        // Values other than 1 and 2 show as unchecked.
        box->setCheckState(field == 1   ? Qt::Checked
                           : field == 2 ? Qt::PartiallyChecked
                                        : Qt::Unchecked);
    }
}

// The index is the position in controlIds, not the control id: with {1018, 1019}, a checked 1019
// gives 1.
void FieldExchange::radioGroup(std::initializer_list<int> controlIds, int32_t& field) {
    if (failed_) return;
    int32_t index = 0;
    if (taking()) {
        field = -1;
        for (int id : controlIds) {
            auto* button = qobject_cast<QAbstractButton*>(find(id));
            if (button && button->isChecked()) {
                field = index;
                break;
            }
            // Counted for a missing button too, so the positions of the buttons after it do not
            // shift.
            ++index;
        }
        return;
    }
    for (int id : controlIds) {
        auto* button = qobject_cast<QAbstractButton*>(find(id));
        if (button) {
            // Unchecking one button of an exclusive group needs the exclusivity off.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            // Each button found is set explicitly, so a field of -1, which matches no index,
            // clears the whole group.
            button->setChecked(index == field);
            button->setAutoExclusive(exclusive);
        }
        ++index;
    }
}

}  // namespace kwx::app
