#pragma once
// Dialog 136, "Split a merged KWX file into its sessions": a KWX file merged
// with markers back into one KWX file per merged file, named after a base
// output name. Cancel stops a run while it reads or writes: the run lets
// pending events through whenever its progress moves, so a click on Cancel
// reaches onCancel().

#include "app/kwx_dialog.h"

#include <QString>

#include <memory>

namespace Ui {
class UnmergeFilesDlg;
}

namespace kwx::app {

class CUnmergeFilesDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CUnmergeFilesDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CUnmergeFilesDlg() override;

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void onBrowse();
    void onSplit();
    void onCancel();

    std::unique_ptr<Ui::UnmergeFilesDlg> ui_;

    // The fields, with the values each opening starts from.
    QString inputPath_;
    QString baseOutputName_;
};

}  // namespace kwx::app
