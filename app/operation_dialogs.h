#pragma once
// The function dialogs the main window opens: one entry per button, in the
// order of the window. A function whose dialog is not built yet has no factory;
// its button shows notAvailableNotice() instead.

#include <QString>

#include <memory>
#include <span>

class QWidget;

namespace kwx::app {

class KwxDialog;
struct DialogContext;

using DialogFactory = std::unique_ptr<KwxDialog> (*)(DialogContext& context, QWidget* parent);

struct OperationDialog {
    int buttonId;          // the main window's button
    int dialogId;          // the dialog's own number
    const char* fileName;  // short name for files about the dialog (its picture)
    DialogFactory create;  // nullptr: not in this build
};

std::span<const OperationDialog> operationDialogs();
const OperationDialog* operationDialogForButton(int buttonId);

QString notAvailableNotice();

// A factory for dialog class D, whose constructor takes (DialogContext&, QWidget*).
template <class D>
std::unique_ptr<KwxDialog> makeDialog(DialogContext& context, QWidget* parent) {
    return std::make_unique<D>(context, parent);
}

}  // namespace kwx::app
