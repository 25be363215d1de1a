/*
 * Lets a test play the user of a dialog without anyone at the screen. Message calls append to
 * lists; chooser calls first log the request and then take the next queued answer, so answers are
 * queued before the dialog acts and the logs are read afterwards. TestDialogContext ties these
 * objects together for a dialog. For real modal windows a timer acts from inside their event loop,
 * and posted clicks wait until events are dispatched.
 */
#include "app_test_doubles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kwx::app::test {

void RecordingMessageSink::showMessage(const QString& text) {
    messages << text;
    if (onMessage) onMessage(text);
}

void RecordingMessageSink::showPlainMessage(const QString& text) {
    // showMessage() adds the text to `messages` as well and calls onMessage.
    withoutIcon << text;
    showMessage(text);
}

void RecordingMessageSink::showNotice(const QString& text, const QString& caption) {
    notices << QStringList{caption, text};
}

std::optional<QStringList> ScriptedFileChooser::next() {
    std::optional<QStringList> answer;
    if (!answers_.empty()) {
        // The answer is swapped out before pop_front() destroys its slot. A queued cancel and an
        // empty queue both return an empty optional.
        answer.swap(answers_.front());
        answers_.pop_front();
    }
    return answer;
}

std::optional<QString> ScriptedFileChooser::chooseFileToOpen(QWidget*, const FileRequest& request) {
    requests.append({Kind::Open, request});
    const auto answer = next();
    // An empty list counts as Cancel too, and of several paths only the first is used;
    // chooseFilesToOpen() hands the list over as it is.
    if (!answer || answer->isEmpty()) return std::nullopt;
    return answer->first();
}

std::optional<QString> ScriptedFileChooser::chooseFileToOpenOrCreate(QWidget*,
                                                                     const FileRequest& request) {
    requests.append({Kind::OpenOrCreate, request});
    const auto answer = next();
    if (!answer || answer->isEmpty()) return std::nullopt;
    return answer->first();
}

std::optional<QStringList> ScriptedFileChooser::chooseFilesToOpen(QWidget*,
                                                                  const FileRequest& request) {
    requests.append({Kind::OpenMany, request});
    return next();
}

std::optional<QString> ScriptedFileChooser::chooseFileToSave(QWidget*, const FileRequest& request) {
    requests.append({Kind::Save, request});
    const auto answer = next();
    if (!answer || answer->isEmpty()) return std::nullopt;
    return answer->first();
}

// The viewer lambda keeps `this`, so the object must stay where it was built. It reads viewerWorks
// at each call, so a test can change the answer later.
TestDialogContext::TestDialogContext(const QString& helpPage)
    : help(helpPage,
           [this](const QUrl& url) {
               openedUrls << url;
               return viewerWorks;
           }),
      context{messages, files, help, dataPath} {}

void whenModalOpens(std::function<void(QWidget*)> inside) {
    // Polls, so that a window that comes up late is still found; gives up
    // after a few seconds rather than leaving a test waiting forever.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, inside] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        // 500 tries at 10 ms each give up after about 5 seconds.
        if (!modal && ++*tries < 500) return;
        // Stopped before `inside` runs, since an event loop started there would let the timer fire
        // again.
        timer->stop();
        timer->deleteLater();
        if (!modal) return;
        inside(modal);
        // The QPointer is null if `inside` has already led to the window's deletion.
        if (modal) modal->close();
    });
    timer->start(10);
}

void postClick(QWidget* button) {
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    // postEvent() takes ownership, so the events must be on the heap. The buttons argument is the
    // state after the event: left is down for the press, none for the release.
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

bool waitCursorOn() {
    return QGuiApplication::overrideCursor() &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

DirectRun runSaveSubsetDirectly(kwx::SaveSubsetParams params) {
    return runDirectly<kwx::SaveSubset>(std::move(params));
}

}  // namespace kwx::app::test
