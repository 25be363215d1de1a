#pragma once
// Dialog 135, "Extract Continuous Data to a DDT file": the enabled continuous
// channels of a KWX file into one DDT file, optionally with a copy of the KWX
// file without its continuous data (the stripped output).

#include "app/kwx_dialog.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class ExtractContToDdtDlg;
}

namespace kwx {
struct ExtractContToDdtParams;
}

namespace kwx::app {

class CExtractContToDDTDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CExtractContToDDTDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CExtractContToDDTDlg() override;

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void refreshStrippedControls();
    void enableStrippedControls(bool enabled);
    void onBrowseInput();
    void onBrowseDdtOutput();
    void onBrowseStrippedOutput();
    void onExtract();
    ExtractContToDdtParams parameters() const;

    std::unique_ptr<Ui::ExtractContToDdtDlg> ui_;

    // The fields, with the values each opening starts from.
    QString inputPath_;
    QString ddtOutputPath_;
    int32_t writeStripped_ = 0;
    QString strippedOutputPath_;
};

}  // namespace kwx::app
