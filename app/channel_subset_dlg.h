#pragma once
// Dialog 132, "Save a subset of channels into a new .kwx file": the spike
// blocks of chosen channels over a stretch of time bounded by times or by
// external events, with every event block and optionally the continuous ones.

#include "app/kwx_dialog.h"
#include "operations/channel_subset.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class ChannelSubsetDlg;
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

    // The fields, with the values each opening starts from: those of the run's
    // parameters.
    static inline const ChannelSubsetParams kDefaults{};
    QString inputPath_;
    QString outputPath_;
    // 0: all in range, 1: individual channels
    int32_t channelMode_ = kDefaults.channels == ChannelChoice::List ? 1 : 0;
    int32_t fromChannel_ = kDefaults.fromChannel;
    int32_t toChannel_ = kDefaults.toChannel;
    QString channelListText_ = QString::fromStdString(kDefaults.channelListText);
    // 0: at a time, 1: at an external event
    int32_t startMode_ = kDefaults.start == StretchStart::AtEvent ? 1 : 0;
    double startSeconds_ = kDefaults.startSeconds;
    int32_t startEventChannel_ = kDefaults.startEventChannel;
    // 0: end of file, 1: at a time, 2: at an external event
    int32_t endMode_ = kDefaults.end == StretchEnd::AtEvent  ? 2
                       : kDefaults.end == StretchEnd::AtTime ? 1
                                                             : 0;
    double endSeconds_ = kDefaults.endSeconds;
    int32_t endEventChannel_ = kDefaults.endEventChannel;
    int32_t saveAnalogFlag_ = kDefaults.saveAnalog ? 1 : 0;
};

}  // namespace kwx::app
