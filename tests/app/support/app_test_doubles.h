#pragma once
// Stand-ins for the user in dialog tests: messages are recorded instead of
// shown in a modal box, file choosers answer from a script, the help viewer
// only records what it was asked to open.
//
//   TestDialogContext t;
//   t.files.answer(QStringLiteral("/tmp/in.kwx"));   // next chooser returns this
//   CSaveSubsetDlg dialog(t.context);
//   dialog.findChild<QPushButton*>("button1002")->click();
//   QCOMPARE(t.messages.messages, QStringList{});

#include "app/data_path.h"
#include "app/dialog_context.h"
#include "app/file_chooser.h"
#include "app/help_launcher.h"
#include "app/message_sink.h"
#include "operations/run_events.h"
#include "operations/save_subset.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace kwx::app::test {

class RecordingMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override;
    void showPlainMessage(const QString& text) override;
    void showNotice(const QString& text, const QString& caption) override;

    QStringList messages;
    // The messages that were to be shown without an icon (also in `messages`).
    QStringList withoutIcon;
    // Each notice as {caption, text}; notices are not in `messages`.
    QList<QStringList> notices;
    // Called with each message as it comes (to look at the dialog mid-run).
    std::function<void(const QString&)> onMessage;
};

class ScriptedFileChooser : public FileChooser {
public:
    enum class Kind { Open, OpenOrCreate, OpenMany, Save };
    struct Request {
        Kind kind;
        FileRequest request;
    };

    // Queues the user's next answer; nothing (or an empty queue) means Cancel.
    void answer(const QString& path) { answers_.push_back(QStringList{path}); }
    void answer(const QStringList& paths) { answers_.push_back(paths); }
    void cancel() { answers_.push_back(std::nullopt); }

    std::optional<QString> chooseFileToOpen(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFileToOpenOrCreate(QWidget* parent,
                                                    const FileRequest& request) override;
    std::optional<QStringList> chooseFilesToOpen(QWidget* parent,
                                                 const FileRequest& request) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const FileRequest& request) override;

    QList<Request> requests;

private:
    std::optional<QStringList> next();
    std::deque<std::optional<QStringList>> answers_;
};

// Everything a dialog needs, with the help page at `helpPage` (a file the test
// may create) and a viewer that records its URLs and answers `viewerWorks`.
struct TestDialogContext {
    explicit TestDialogContext(
        const QString& helpPage = QStringLiteral("/nonexistent/kwxutil.html"));

    RecordingMessageSink messages;
    ScriptedFileChooser files;
    QList<QUrl> openedUrls;
    bool viewerWorks = true;
    HelpLauncher help;
    DataPath dataPath;
    DialogContext context;
};

// Once the next modal window is up (a dialog's exec(), a message box), runs
// `inside` with it and then closes it. Call it just before the call that opens it.
void whenModalOpens(std::function<void(QWidget*)> inside);

// A click as the window system delivers it: queued, handled only when somebody
// dispatches pending events (a running job between its steps).
void postClick(QWidget* button);

// True while the wait cursor is shown.
bool waitCursorOn();

// The core operation run directly, for comparing a dialog's or the batch's output.
struct DirectRun {
    kwx::RunResult result;
    QStringList messages;
};
DirectRun runSaveSubsetDirectly(kwx::SaveSubsetParams params);

// Records the messages of an operation run directly.
class MessageRecorder : public kwx::RunEvents {
public:
    void message(const kwx::RunMessage& message) override {
        messages << QString::fromStdString(message.text);
    }
    QStringList messages;
};

// Any operation run directly: runDirectly<kwx::MergeFiles>(params).
template <class Operation, class Params>
DirectRun runDirectly(Params params) {
    MessageRecorder host;
    const kwx::RunResult result = Operation(std::move(params)).run(host);
    return {result, host.messages};
}

}  // namespace kwx::app::test
