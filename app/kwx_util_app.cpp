/*
 * Carries one start of the program from the stored data path to an exit status. The data path is
 * settled before the command line is parsed, so a batch start with nothing stored also moves the
 * current directory.
 */
#include "app/kwx_util_app.h"

#include "app/batch_subset.h"
#include "app/command_line_info.h"
#include "app/message_sink.h"
#include "app/path_parts.h"

#include <QDir>

namespace kwx::app {

CKwxUtilApp::CKwxUtilApp(QString executablePath, DataPathSettings settings, MessageSink& messages,
                         MainWindowRunner runMainWindow)
    : executablePath_(std::move(executablePath)),
      settings_(std::move(settings)),
      messages_(messages),
      runMainWindow_(std::move(runMainWindow)) {}

int CKwxUtilApp::run(const std::vector<std::string>& arguments) {
    dataPath_.set(settings_.read());
    if (dataPath_.isEmpty()) {
        // First start: work beside the program.
        dataPath_.set(driveAndFolderOf(QDir::toNativeSeparators(executablePath_)));
        QDir::setCurrent(dataPath_.value());
    }

    CKwxUtilCommandLineInfo commandLine(
        [this](const std::string& message) { messages_.showMessageBytes(message); });
    commandLine.parseArguments(arguments);

    if (commandLine.values().batchRequested) {
        return runBatchSubset(commandLine.values(), messages_);
    }

    // The runner works on the member itself, so a path changed while the window is open is the one
    // stored below.
    if (!runMainWindow_(dataPath_)) return 1;
    settings_.write(dataPath_.value());
    return 0;
}

}  // namespace kwx::app
