#pragma once
// Dialog 131, "Make separate channel files": a header file (.kwx0) and one
// waveform file per spike channel from a KWX file, optionally with PCA vectors.
// The run can be cancelled while it writes the channel files: the operation
// lets pending events through, so a click on Cancel reaches onCancel().

#include "app/kwx_dialog.h"
#include "operations/channel_files.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class ChannelFilesDlg;
}

namespace kwx::app {

class CChannelFilesDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CChannelFilesDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CChannelFilesDlg() override;

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void onBrowseInput();
    void onBrowseHeader();
    void onCreate();
    void onCancel();
    ChannelFilesParams parameters() const;

    std::unique_ptr<Ui::ChannelFilesDlg> ui_;

    // The fields, with the values each opening starts from.
    QString inputPath_;
    QString headerPath_;
    int32_t pcaEnabled_ = ChannelFilesParams{}.pcaEnabled ? 1 : 0;
    int32_t pcaWaveformLimit_ = ChannelFilesParams{}.pcaWaveformLimit;
};

}  // namespace kwx::app
