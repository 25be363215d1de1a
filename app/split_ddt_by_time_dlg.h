#pragma once
// Dialog 134, "Make separate DDT files by time intervals": a DDT file cut into
// files of a chosen number of seconds each plus a shorter last file. While the
// user types the seconds, the dialog shows the file's length and how many files
// of how many MB result; those figures and their rules live in
// SplitByTimeFigures, which keeps the texts of the controls: the dialog hands
// it the texts the user edits and shows the texts it returns.

#include "app/kwx_dialog.h"
#include "app/model/split_by_time_figures.h"

#include <QString>

#include <memory>

namespace Ui {
class SplitDdtByTimeDlg;
}

namespace kwx::app {

class CSplitDDTByTimeDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CSplitDDTByTimeDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CSplitDDTByTimeDlg() override;

private:
    // Before each handler: the editable paths go to the figures.
    void copyTextsIn();
    // After each handler: every text the figures keep, and the leftover line.
    void showFigures();
    void onBrowse();
    void onReset();
    void onSecondsTextChanged(const QString& text);
    void onCreate();
    void onCancel();

    std::unique_ptr<Ui::SplitDdtByTimeDlg> ui_;
    kwx::SplitByTimeFigures figures_;
};

}  // namespace kwx::app
