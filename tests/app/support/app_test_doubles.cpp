#include "app_test_doubles.h"

namespace kwx::app::test {

void RecordingMessageSink::showMessage(const QString& text) {
    messages << text;
    if (onMessage) onMessage(text);
}

std::optional<QStringList> ScriptedFileChooser::next() {
    std::optional<QStringList> answer;
    if (!answers_.empty()) {
        answer.swap(answers_.front());
        answers_.pop_front();
    }
    return answer;
}

std::optional<QString> ScriptedFileChooser::chooseFileToOpen(QWidget*, const FileRequest& request) {
    requests.append({Kind::Open, request});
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

TestDialogContext::TestDialogContext(const QString& helpPage)
    : help(helpPage,
           [this](const QUrl& url) {
               openedUrls << url;
               return viewerWorks;
           }),
      context{messages, files, help, dataPath} {}

DirectRun runSaveSubsetDirectly(kwx::SaveSubsetParams params) {
    struct Host : kwx::SilentHost {
        QStringList messages;
        void showMessage(const std::string& text) override {
            messages << QString::fromStdString(text);
        }
    } host;
    const kwx::RunResult result = kwx::SaveSubset(std::move(params)).run(host);
    return {result, host.messages};
}

}  // namespace kwx::app::test
