#include "app/kwx_util_dlg.h"

#include "app/message_sink.h"
#include "app/operation_dialogs.h"
#include "app/recording_view_dlg.h"
#include "ui_kwx_util_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

// Resources of a static library are registered by hand, outside any namespace.
static void registerKwxResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(kwxutil);
        return true;
    }();
    (void)registered;
}

namespace kwx::app {

CKwxUtilDlg::CKwxUtilDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::KwxUtilDlg>()) {
    ui_->setupUi(this);
    // The program's own window, not a dialog of another one: window managers
    // give it a minimise button (and a task bar entry) only as a plain window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    for (const OperationDialog& entry : operationDialogs()) {
        const int buttonId = entry.buttonId;
        if (auto* button = control<QPushButton>(buttonId)) {
            connect(button, &QPushButton::clicked, this,
                    [this, buttonId] { openOperationDialog(buttonId); });
        }
    }
    connect(ui_->button1, &QPushButton::clicked, this, &QDialog::accept);
    setAcceptDrops(true);
}

CKwxUtilDlg::~CKwxUtilDlg() = default;

QIcon CKwxUtilDlg::programIcon() {
    registerKwxResources();
    return QIcon(QStringLiteral(":/icons/128.png"));
}

void CKwxUtilDlg::openOperationDialog(int buttonId) {
    const OperationDialog* entry = operationDialogForButton(buttonId);
    if (!entry || !entry->create) {
        context().messages.showMessage(notAvailableNotice());
        return;
    }
    // A fresh dialog each time: dialogs keep nothing between openings.
    std::unique_ptr<KwxDialog> dialog = entry->create(context(), this);
    dialog->setWindowIcon(windowIcon());
    dialog->exec();
}

}  // namespace kwx::app

namespace kwx::app {

void CKwxUtilDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!CRecordingViewDlg::droppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CKwxUtilDlg::dropEvent(QDropEvent* event) {
    const QString path = CRecordingViewDlg::droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // After the drop returns: the view runs modally and reads the file once shown.
    QTimer::singleShot(0, this, [this, path] { openRecordingView(path); });
}

void CKwxUtilDlg::openRecordingView(const QString& path) {
    CRecordingViewDlg view(context(), this);
    view.setWindowIcon(windowIcon());
    QTimer::singleShot(0, &view, [&view, path] { view.showFile(path); });
    view.exec();
}

}  // namespace kwx::app
