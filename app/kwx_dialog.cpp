/*
 * Gives dialogs their shared behaviour: control lookup by number, field exchange, help on F1 and a
 * lock against closing during a worker. Lookups go through an index built on first use.
 * takeFields() and showFields() both run the dialog's own exchangeFields(), differing only in
 * direction. runWorker() holds workerRunning_, which closeEvent() and reject() consult.
 */
#include "app/kwx_dialog.h"

#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/help_launcher.h"
#include "app/message_sink.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>

namespace kwx::app {

KwxDialog::KwxDialog(DialogContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {}

KwxDialog::~KwxDialog() = default;

// Runs once, at the first control() call, so the widgets must exist by then; ones added later are
// not found. It is const because the index is a mutable cache.
void KwxDialog::indexControls() const {
    // "edit1001" yields 1001; names without trailing digits, or with capitals or underscores, are
    // left out.
    static const QRegularExpression controlName(QStringLiteral("^[a-z]+([0-9]+)$"));
    for (QWidget* widget : findChildren<QWidget*>()) {
        const auto match = controlName.match(widget->objectName());
        if (!match.hasMatch()) continue;
        const int id = match.captured(1).toInt();
        // The first widget found keeps the id.
        if (controls_.contains(id)) {
            qWarning("Dialog %s: control id %d is used twice", qPrintable(objectName()), id);
            continue;
        }
        controls_.insert(id, widget);
    }
    controlsIndexed_ = true;
}

QWidget* KwxDialog::control(int id) const {
    if (!controlsIndexed_) indexControls();
    return controls_.value(id, nullptr);
}

void KwxDialog::setControlEnabled(int id, bool enabled) {
    if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void KwxDialog::setControlVisible(int id, bool visible) {
    if (QWidget* widget = control(id)) widget->setVisible(visible);
}

// Created on first use and then kept, so reactions and control ids set on it last from one run to
// the next.
DialogRunEvents& KwxDialog::runEvents() {
    if (!host_) host_ = std::make_unique<DialogRunEvents>(*this, context_.messages);
    return *host_;
}

void KwxDialog::exchangeFields(FieldExchange&) {}

bool KwxDialog::takeFields() {
    FieldExchange exchange(*this, FieldExchange::Direction::TakeFromControls);
    exchangeFields(exchange);
    return !exchange.failed();
}

void KwxDialog::showFields() {
    FieldExchange exchange(*this, FieldExchange::Direction::ShowInControls);
    exchangeFields(exchange);
}

void KwxDialog::runWorker(const std::function<void()>& worker) {
    workerRunning_ = true;
    // The destructor clears the flag even when the worker throws; otherwise the dialog could no
    // longer be closed.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{workerRunning_};
    worker();
}

void KwxDialog::keyPressEvent(QKeyEvent* event) {
    // Only these modifiers are masked, so F1 with Shift, Ctrl or Alt goes on to QDialog while
    // keypad state does not matter.
    constexpr auto kModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (event->key() == Qt::Key_F1 && (event->modifiers() & kModifiers) == 0) {
        context_.help.open(context_.messages);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KwxDialog::closeEvent(QCloseEvent* event) {
    if (workerRunning_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog turns Escape into reject() without a close event, so closeEvent() alone would not hold
// the dialog open.
void KwxDialog::reject() {
    if (workerRunning_) return;  // Escape while a worker runs
    QDialog::reject();
}

// Qt stacks override cursors, so each one set needs exactly one restore; nested objects therefore
// work.
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace kwx::app
