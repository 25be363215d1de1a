// kwxutil-screenshots DIR [RECORDING]: renders the main window and every
// function dialog of this build to DIR/<name>.png, each under a plain title
// bar with its caption; given a recording, also the recording view showing it
// (recording-view-example.png). Run with QT_QPA_PLATFORM=offscreen
// (tools/render-screenshots.sh).

#include "app/data_path.h"
#include "app/dialog_context.h"
#include "app/file_chooser.h"
#include "app/help_launcher.h"
#include "app/kwx_util_dlg.h"
#include "app/message_sink.h"
#include "app/operation_dialogs.h"
#include "app/recording_view_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

using namespace kwx::app;

// Answers each file request as if the user had cancelled, so no dialog can open and wait for input
// while the pictures are made.
class NoFiles : public FileChooser {
public:
    std::optional<QString> chooseFileToOpen(QWidget*, const FileRequest&) override { return {}; }
    std::optional<QString> chooseFileToOpenOrCreate(QWidget*, const FileRequest&) override {
        return {};
    }
    std::optional<QStringList> chooseFilesToOpen(QWidget*, const FileRequest&) override {
        return {};
    }
    std::optional<QString> chooseFileToSave(QWidget*, const FileRequest&) override { return {}; }
};

QImage framed(QWidget& window) {
    window.show();
    // Lets the pending show, layout and paint events run, so that the grab has the window in its
    // final layout.
    QCoreApplication::processEvents();
    const QImage client = window.grab().toImage();
    const QFont font = window.font();
    const int titleHeight = QFontMetrics(font).height() + 12;
    const int border = 1;
    // The border runs along the left, right and bottom, while the title bar takes the top. A
    // client area of 400 by 300 with a font height of 16 gives a title height of 28 and an image
    // of 402 by 329.
    QImage image(client.width() + 2 * border, client.height() + titleHeight + border,
                 QImage::Format_ARGB32);
    image.fill(QColor(0x5a, 0x6a, 0x7a));
    QPainter painter(&image);
    painter.fillRect(QRect(border, 0, client.width(), titleHeight), QColor(0x2b, 0x3e, 0x50));
    // Leaves 4 pixels above and below the icon: a title height of 28 gives an icon of 20. The
    // caption starts 6 pixels to the right of it.
    const int iconSize = titleHeight - 8;
    window.windowIcon().paint(&painter, QRect(border + 6, 4, iconSize, iconSize));
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QRect(border + 12 + iconSize, 0, client.width(), titleHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
    painter.drawImage(border, titleHeight, client);
    // Ends the painting before the image is returned, since a painter must not stay active on an
    // image that is handed on.
    painter.end();
    window.hide();
    return image;
}

// The ".png" suffix also selects the format, because QImage::save() derives it from the file name.
// Written paths go to standard output and failures to standard error.
bool save(QWidget& window, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!framed(window).save(path)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the argument check: QApplication removes the options meant for Qt from argc
    // and argv, so the check counts just the program's own arguments.
    QApplication qt(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kwxutil-screenshots DIR [RECORDING]\n");
        // Exit code 2 stands for wrong usage; 1 means that the folder could not be made or a
        // picture was not written.
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;

    StandardErrorSink messages;
    NoFiles files;
    // The callback opens nothing and reports false, so no browser starts.
    const HelpLauncher help(QString(), [](const QUrl&) { return false; });
    DataPath dataPath;
    // The context is declared after the four objects it is built from and before the windows, so
    // it is destroyed after the windows and before those objects.
    DialogContext context{messages, files, help, dataPath};

    CKwxUtilDlg mainWindow(context);
    bool ok = save(mainWindow, folder, QStringLiteral("main-window"));
    for (const OperationDialog& entry : operationDialogs()) {
        // Entries without a factory have no dialog to draw.
        if (!entry.create) continue;
        auto dialog = entry.create(context, nullptr);
        dialog->setWindowIcon(mainWindow.windowIcon());
        // save() stands to the left of &&, so it runs even after an earlier failure: one
        // unwritable picture does not stop the rest, but still makes the exit code 1.
        ok = save(*dialog, folder,
                  QStringLiteral("dialog-%1-%2")
                      .arg(entry.dialogId)
                      .arg(QLatin1String(entry.fileName))) &&
             ok;
    }
    if (argc == 3) {
        CRecordingViewDlg view(context);
        view.setWindowIcon(mainWindow.windowIcon());
        view.resize(820, 720);
        view.show();
        view.showFile(QString::fromLocal8Bit(argv[2]));
        ok = save(view, folder, QStringLiteral("recording-view-example")) && ok;
    }
    return ok ? 0 : 1;
}
