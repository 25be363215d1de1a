#pragma once
// The base of the main window and of every function dialog. It gives a dialog
//  - its controls by id: each widget of the .ui file is named after its control
//    id with a kind prefix ("edit1001", "button2", "radio1018", "check1020",
//    "progress1007", "label1039", "list1009"), and control(1001) finds it;
//  - field exchange: exchangeFields() lists the fields once, takeFields() and
//    showFields() move them (field_exchange.h);
//  - an operation host for its worker (dialog_run_events.h);
//  - F1 help, and no closing while a worker runs.

#include "app/dialog_context.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QKeyEvent;
class QCloseEvent;

namespace kwx::app {

class DialogRunEvents;
class FieldExchange;

class KwxDialog : public QDialog {
    Q_OBJECT

public:
    explicit KwxDialog(DialogContext& context, QWidget* parent = nullptr);
    ~KwxDialog() override;

    DialogContext& context() const { return context_; }

    // The control with this id, or nullptr.
    QWidget* control(int id) const;
    template <class Widget>
    Widget* control(int id) const {
        return qobject_cast<Widget*>(control(id));
    }
    void setControlEnabled(int id, bool enabled);
    void setControlVisible(int id, bool visible);

    // What the runs of this dialog report to (progress bar 1007).
    DialogRunEvents& runEvents();

    // True while runWorker() runs.
    bool workerRunning() const { return workerRunning_; }

protected:
    // Lists the dialog's fields in the order they are taken from the controls.
    virtual void exchangeFields(FieldExchange& exchange);
    // Takes the fields from the controls; false when a field failed its check
    // (its message has been shown; the handler may go on with the values held).
    bool takeFields();
    // Shows the fields in the controls.
    void showFields();

    // Runs a worker inside a handler. The dialog refuses to close until it
    // returns (the worker may let events through to reach a Cancel button).
    void runWorker(const std::function<void()>& worker);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void indexControls() const;

    DialogContext& context_;
    mutable QHash<int, QWidget*> controls_;
    mutable bool controlsIndexed_ = false;
    std::unique_ptr<DialogRunEvents> host_;
    bool workerRunning_ = false;
};

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace kwx::app
