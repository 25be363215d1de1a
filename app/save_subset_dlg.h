#pragma once
// Dialog 129, "Save a subset of a kwx file": the first N MB of a KWX file, or
// the blocks of a time range, optionally shifted to start at 0.

#include "app/kwx_dialog.h"
#include "operations/save_subset.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class SaveSubsetDlg;
}

namespace kwx {
struct SaveSubsetParams;
}

namespace kwx::app {

class CSaveSubsetDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CSaveSubsetDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CSaveSubsetDlg() override;

    // Fills in a time range of `sourcePath` (the recording view's drag), in
    // seconds, with the time-range mode chosen.
    void showTimeRange(const QString& sourcePath, double startSeconds, double endSeconds);

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void applyEnablingRule();
    void onModeClicked();
    void onBrowseSource();
    void onBrowseDestination();
    void onSaveSubset();
    SaveSubsetParams parameters() const;

    std::unique_ptr<Ui::SaveSubsetDlg> ui_;

    // The fields, with the values each opening starts from: those of the run's
    // parameters.
    QString sourcePath_;
    QString destinationPath_;
    int32_t sizeLimitMb_ = SaveSubsetParams{}.sizeLimitMb;
    // 0: the first N MB, 1: a time range
    int32_t mode_ = SaveSubsetParams{}.mode == SubsetMode::TimeRange ? 1 : 0;
    double rangeStartSeconds_ = SaveSubsetParams{}.rangeStartSeconds;
    double rangeEndSeconds_ = SaveSubsetParams{}.rangeEndSeconds;
    int32_t splitFlag_ = 0;  // its check box stays hidden: there is no split mode
    int32_t shiftFlag_ = SaveSubsetParams{}.shiftTimestamps ? 1 : 0;
};

}  // namespace kwx::app
