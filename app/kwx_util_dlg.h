#pragma once
// The main window, dialog 102 "Kwx Utilities": one button per function. Each
// button creates its function's dialog, shows it modally and destroys it. A
// file dropped on the window opens the recording view with it.

#include "app/kwx_dialog.h"

#include <memory>

class QDragEnterEvent;
class QDropEvent;

namespace Ui {
class KwxUtilDlg;
}

namespace kwx::app {

class CKwxUtilDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CKwxUtilDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CKwxUtilDlg() override;

    // The program's icon (resource 128).
    static QIcon programIcon();

    // Opens the recording view with a file (what dropping it on the window does).
    void openRecordingView(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void openOperationDialog(int buttonId);

    std::unique_ptr<Ui::KwxUtilDlg> ui_;
};

}  // namespace kwx::app
