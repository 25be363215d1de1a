/*
 * Finds the HTML help page that belongs to an executable and opens it through a replaceable
 * opener. pageFor() works out the path from the executable's location, the constructor keeps the
 * path it is given, and open() checks the file again at each call.
 */
#include "app/help_launcher.h"

#include "app/message_sink.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace kwx::app {

HelpLauncher::HelpLauncher(QString pagePath, UrlOpener opener)
    : pagePath_(std::move(pagePath)), opener_(std::move(opener)) {
    // Calling an empty std::function throws, so open() depends on this default.
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// completeBaseName() drops only the last extension: "kwxutil.exe" gives "kwxutil.html", but
// "tool-1.2" gives "tool-1.html".
QString HelpLauncher::pageBeside(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    return executable.dir().filePath(executable.completeBaseName() + QStringLiteral(".html"));
}

QString HelpLauncher::installedPageFolder() { return QStringLiteral(KWX_INSTALLED_HELP_FOLDER); }

QString HelpLauncher::pageFor(const QString& executablePath) {
    const QString beside = pageBeside(executablePath);
    if (QFileInfo(beside).isFile()) return beside;
    const QFileInfo executable(executablePath);
    // cleanPath() resolves the ".." in the folder, turning "/usr/bin/../share/kwxutil" into
    // "/usr/share/kwxutil".
    const QString installed = QDir::cleanPath(
        executable.dir().filePath(installedPageFolder() + QLatin1Char('/') +
                                  executable.completeBaseName() + QStringLiteral(".html")));
    if (QFileInfo(installed).isFile()) return installed;
    return beside;
}

void HelpLauncher::open(MessageSink& messages) const {
    // The file test comes first, so the opener is not asked for a missing page.
    const bool opened = QFileInfo(pagePath_).isFile() && opener_(QUrl::fromLocalFile(pagePath_));
    if (!opened) messages.showMessage(QStringLiteral("Failed to launch help."));
}

}  // namespace kwx::app
