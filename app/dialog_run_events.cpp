/*
 * Shows a run's events in its dialog and lets that dialog add its own reactions. The start, the
 * points reached and the end go to the reactions, while messages, progress and status go straight
 * to the message sink and the controls. The reactions in turn call back setControlsEnabled() and
 * setWaitCursor() here.
 */
#include "app/dialog_run_events.h"

#include "app/kwx_dialog.h"
#include "app/message_sink.h"
#include "app/native_path.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace kwx::app {

// The dialog and the sink are held by reference and have to live longer than this object.
DialogRunEvents::DialogRunEvents(KwxDialog& dialog, MessageSink& messages)
    : dialog_(dialog), messages_(messages) {}

// Takes back a wait cursor that is still on; without one this does nothing.
DialogRunEvents::~DialogRunEvents() { setWaitCursor(false); }

void DialogRunEvents::started() {
    // A dialog may leave a reaction unset; it is then skipped, here and in the two methods below.
    if (reactions_.started) reactions_.started();
}

void DialogRunEvents::reached(RunPoint point) {
    if (reactions_.reached) reactions_.reached(point);
}

void DialogRunEvents::ended(RunResult result) {
    if (reactions_.ended) reactions_.ended(result);
}

void DialogRunEvents::message(const RunMessage& message) {
    const std::string& text = message.text;
    const std::string& caption = message.caption;
    // The caption decides first: a message with one is shown as a notice, even when
    // messagesWithoutIcon_ is set. That setting affects only messages without a caption.
    if (!caption.empty()) {
        messages_.showNotice(fromCoreText(text), fromCoreText(caption));
    } else if (messagesWithoutIcon_) {
        messages_.showPlainMessage(fromCoreText(text));
    } else {
        // Passes the bytes on unconverted, unlike the two branches above, because the sink takes
        // them in this form.
        messages_.showMessageBytes(text);
    }
}

void DialogRunEvents::progressRange(int low, int high) {
    // A dialog without this bar simply shows no progress.
    if (auto* bar = dialog_.control<QProgressBar>(progressControl_)) bar->setRange(low, high);
}

void DialogRunEvents::progress(int position) {
    // The bar repaints at once: a run goes on without returning to the event loop.
    if (auto* bar = dialog_.control<QProgressBar>(progressControl_)) bar->setValue(position);
}

void DialogRunEvents::setControlsEnabled(std::initializer_list<int> controlIds, bool enabled) {
    for (int id : controlIds) dialog_.setControlEnabled(id, enabled);
}

void DialogRunEvents::status(const std::string& text) {
    const QString status = fromCoreText(text);
    QWidget* widget = dialog_.control(statusControl_);
    // At most one of the two casts succeeds, so the same call serves a label and a line edit.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(status);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(status);
    // Forces the drawing now, since the run may not process events for a while.
    if (widget) widget->repaint();
}

void DialogRunEvents::setWaitCursor(bool on) {
    // Only a real change reaches Qt's cursor stack, so each push is matched by one pop however
    // often a reaction repeats the call.
    if (on == waitCursorOn_) return;
    waitCursorOn_ = on;
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// Handles the events waiting now, which lets a click reach its handler in the middle of a run.
// That handler finishes before the run goes on.
void DialogRunEvents::dispatchPending() { QCoreApplication::processEvents(); }

}  // namespace kwx::app
