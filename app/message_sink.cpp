/*
 * Delivers messages either as modal boxes or as lines on standard error. The box methods differ
 * only in icon and caption and share showBox, which blocks until the box is closed; both standard
 * error methods end in showMessageBytes.
 */
#include "app/message_sink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace kwx::app {

namespace {

void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    // A run may have set the wait cursor; the box itself gets the arrow.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    // Qt stacks override cursors, so this push needs the matching restore below; otherwise the
    // run's own restore would pop only the arrow and leave the wait cursor on.
    if (waiting) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    if (waiting) QGuiApplication::restoreOverrideCursor();
}

}  // namespace

// QMessageBox's Warning icon is the exclamation mark.
void MessageBoxSink::showMessage(const QString& text) {
    showBox(QMessageBox::Warning, QStringLiteral("KwxUtil"), text);
}

void MessageBoxSink::showPlainMessage(const QString& text) {
    showBox(QMessageBox::NoIcon, QStringLiteral("KwxUtil"), text);
}

void MessageBoxSink::showNotice(const QString& text, const QString& caption) {
    showBox(QMessageBox::Warning, caption, text);
}

void StandardErrorSink::showMessage(const QString& text) {
    showMessageBytes(text.toLocal8Bit().toStdString());
}

void StandardErrorSink::showMessageBytes(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace kwx::app
