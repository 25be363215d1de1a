#pragma once
// The program's help: an HTML page named after the executable (its base name
// with the extension ".html"), opened in the desktop's viewer. The page lies
// beside the executable in a build folder and in the data folder of an
// installed program (bin/kwxutil finds share/kwxutil/kwxutil.html). F1 in the
// main window or in any function dialog lands here.

#include <QString>
#include <QUrl>

#include <functional>

namespace kwx::app {

class MessageSink;

class HelpLauncher {
public:
    // Hands a URL to the desktop; false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // `opener` defaults to the desktop's viewer (tests pass their own).
    explicit HelpLauncher(QString pagePath, UrlOpener opener = {});

    // The page beside the given executable.
    static QString pageBeside(const QString& executablePath);
    // Where an installed program keeps its page, relative to the executable's
    // folder ("../share/kwxutil").
    static QString installedPageFolder();
    // The page of the given executable: beside it when there is one there,
    // else in the installed folder when there is one there, else (missing)
    // beside it.
    static QString pageFor(const QString& executablePath);

    const QString& pagePath() const { return pagePath_; }

    // Opens the page; "Failed to launch help." when the page is missing or
    // no viewer takes it.
    void open(MessageSink& messages) const;

private:
    QString pagePath_;
    UrlOpener opener_;
};

}  // namespace kwx::app
