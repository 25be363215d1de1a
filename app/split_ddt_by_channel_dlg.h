#pragma once
// Dialog 133, "Make separate DDT channel files": a DDT file of N channels into
// N one-channel DDT files named after a base output name. Cancel stops a run
// between chunks: the run lets pending events through, so a click on Cancel
// reaches onCancel().

#include "app/kwx_dialog.h"

#include <QString>

#include <memory>

namespace Ui {
class SplitDdtByChannelDlg;
}

namespace kwx::app {

class CSplitDDTByChannelDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CSplitDDTByChannelDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CSplitDDTByChannelDlg() override;

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void onBrowse();
    void onCreate();
    void onCancel();

    std::unique_ptr<Ui::SplitDdtByChannelDlg> ui_;

    // The fields, with the values each opening starts from.
    QString inputPath_;
    QString baseOutputName_;
};

}  // namespace kwx::app
