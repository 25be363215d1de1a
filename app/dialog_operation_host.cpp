/*
 * Carries a worker's calls over to the dialog that runs it: text goes to the message sink, while
 * progress, status and enabling go to controls found by id. The worker runs on the dialog's own
 * thread, so the window gets events only when dispatchPendingEvent() is called. The wait cursor is
 * tracked here so that it can be taken back at the end.
 */
#include "app/dialog_operation_host.h"

#include "app/kwx_dialog.h"
#include "app/message_sink.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace kwx::app {

// Keeps references only, so the dialog and the message sink must outlive this object.
DialogOperationHost::DialogOperationHost(KwxDialog& dialog, MessageSink& messages)
    : dialog_(dialog), messages_(messages) {}

DialogOperationHost::~DialogOperationHost() { setWaitCursor(false); }

// The sink converts the bytes itself for an ordinary message; a message without an icon is
// converted from the local 8-bit encoding here.
void DialogOperationHost::showMessage(const std::string& text) {
    if (messagesWithoutIcon_) {
        messages_.showPlainMessage(
            QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    } else {
        messages_.showMessageBytes(text);
    }
}

void DialogOperationHost::showNotice(const std::string& text, const std::string& caption) {
    messages_.showNotice(
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
        QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size())));
}

void DialogOperationHost::setProgressRange(int low, int high) {
    // Without a progress bar under that id the call does nothing, so a dialog need not have one.
    if (auto* bar = dialog_.control<QProgressBar>(progressControl_)) bar->setRange(low, high);
}

void DialogOperationHost::setProgressPosition(int position) {
    // The bar repaints at once: a worker runs without returning to the event loop.
    if (auto* bar = dialog_.control<QProgressBar>(progressControl_)) bar->setValue(position);
}

void DialogOperationHost::setControlsEnabled(std::initializer_list<int> controlIds, bool enabled) {
    for (int id : controlIds) dialog_.setControlEnabled(id, enabled);
}

void DialogOperationHost::setStatusText(const std::string& text) {
    const QString status = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    // The status control may be a label or a line edit; the casts pick the one that fits, and a
    // missing widget is passed over.
    QWidget* widget = dialog_.control(statusControl_);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(status);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(status);
    // Draws the text at once, as a paint event would wait until events are processed again.
    if (widget) widget->repaint();
}

void DialogOperationHost::setWaitCursor(bool on) {
    // Qt keeps override cursors on a stack. Letting repeated calls through would unbalance it: on,
    // on, off would push two and pop one, leaving the wait cursor in place.
    if (on == waitCursorOn_) return;
    waitCursorOn_ = on;
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// Handlers run inside this call, so a Cancel click can set the cancel flag before the worker
// continues.
void DialogOperationHost::dispatchPendingEvent() { QCoreApplication::processEvents(); }

}  // namespace kwx::app
