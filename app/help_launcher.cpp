#include "app/help_launcher.h"

#include "app/message_sink.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace kwx::app {

HelpLauncher::HelpLauncher(QString pagePath, UrlOpener opener)
    : pagePath_(std::move(pagePath)), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString HelpLauncher::pageBeside(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    return executable.dir().filePath(executable.completeBaseName() + QStringLiteral(".html"));
}

void HelpLauncher::open(MessageSink& messages) const {
    const bool opened = QFileInfo(pagePath_).isFile() && opener_(QUrl::fromLocalFile(pagePath_));
    if (!opened) messages.showMessage(QStringLiteral("Failed to launch help."));
}

}  // namespace kwx::app
