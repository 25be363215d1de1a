#include "app/message_sink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace kwx::app {

void MessageBoxSink::showMessage(const QString& text) {
    // A run may have set the wait cursor; the box itself gets the arrow.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KwxUtil"), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    if (waiting) QGuiApplication::restoreOverrideCursor();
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
