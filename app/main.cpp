// kwxutil: the desktop program. With a time range on its command line it runs
// the batch subset and ends; otherwise it shows the main window.

#include "app/dialog_context.h"
#include "app/display_detection.h"
#include "app/file_chooser.h"
#include "app/help_launcher.h"
#include "app/kwx_util_app.h"
#include "app/kwx_util_dlg.h"
#include "app/message_sink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace kwx::app;

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Qt gets the program name only: every argument belongs to the program's
    // own command line, so Qt takes none of them as an option of its own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    const bool display = displayAvailable();
    std::unique_ptr<QCoreApplication> qt;
    if (display) {
        qt = std::make_unique<QApplication>(qtArgc, qtArgv);
        QGuiApplication::setWindowIcon(CKwxUtilDlg::programIcon());
    } else {
        qt = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    const QString executablePath = QCoreApplication::applicationFilePath();
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QFileInfo(executablePath).completeBaseName());

    MessageBoxSink messageBoxes;
    StandardErrorSink standardError;
    MessageSink& messages = display ? static_cast<MessageSink&>(messageBoxes) : standardError;
    DesktopFileChooser files;
    const HelpLauncher help(HelpLauncher::pageFor(executablePath));

    auto runMainWindow = [&](DataPath& dataPath) {
        if (!display) {
            standardError.showMessage(QStringLiteral(
                "No display found: the main window cannot be shown. Give a time range "
                "(-FROMSEC, -TOSEC) to cut it out of a KWX file without a window, "
                "or use kwxutil-cli."));
            return false;
        }
        DialogContext context{messages, files, help, dataPath};
        CKwxUtilDlg mainWindow(context);
        mainWindow.exec();
        return true;
    };

    CKwxUtilApp app(executablePath,
                    DataPathSettings::forProgram(QCoreApplication::applicationName()), messages,
                    runMainWindow);
    return app.run(arguments);
}
