#pragma once
// Dialog 132, "Save a subset of channels into a new .kwx file": the spike
// blocks of chosen channels over a stretch of time bounded by times or by
// external events, with every event block and optionally the continuous ones.

#include "app/kwx_dialog.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class ChannelSubsetDlg;
}

namespace kwx {
struct ChannelSubsetParams;
}

namespace kwx::app {

class CChannelSubsetDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CChannelSubsetDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CChannelSubsetDlg() override;

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void applyEnablingRule();
    void onChannelModeClicked();
    void onBrowseInput();
    void onBrowseOutput();
    void onSaveSubset();
    kwx::ChannelSubsetParams parameters() const;

    std::unique_ptr<Ui::ChannelSubsetDlg> ui_;

    // The fields, with the values each opening starts from.
    QString inputPath_;
    QString outputPath_;
    int32_t channelMode_ = 0;  // 0: all in range, 1: individual channels
    int32_t fromChannel_ = 1;
    int32_t toChannel_ = 16;
    QString channelListText_;
    int32_t startMode_ = 0;  // 0: at a time, 1: at an external event
    double startSeconds_ = 0.0;
    int32_t startEventChannel_ = 1;
    int32_t endMode_ = 0;  // 0: end of file, 1: at a time, 2: at an external event
    double endSeconds_ = 1000.0;
    int32_t endEventChannel_ = 1;
    int32_t saveAnalogFlag_ = 1;
};

}  // namespace kwx::app
