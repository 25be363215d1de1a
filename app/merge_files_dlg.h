#pragma once
// Dialog 130, "Merge KWX files": an ordered list of recordings, optionally
// sorted by creation time, merged one after the other into a new KWX file.

#include "app/kwx_dialog.h"
#include "operations/merge_files.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class MergeFilesDlg;
}

namespace kwx {
struct MergeListEntry;
}  // namespace kwx

namespace kwx::app {

class CMergeFilesDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CMergeFilesDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CMergeFilesDlg() override;

    // The line the list holds until files have been chosen. It names no file:
    // a merge started before choosing tries to open it and says it cannot.
    static QString instructionLine();

    // The list lines, top to bottom: the files in merge order.
    QStringList fileListLines() const;
    // Replaces the list with these files, each line carrying its sort key.
    void setFileList(const std::vector<kwx::MergeListEntry>& entries);

protected:
    void exchangeFields(FieldExchange& exchange) override;

private:
    void onSelectFiles();
    void onBrowseOutput();
    void onMergeNow();
    kwx::MergeFilesParams parameters() const;

    std::unique_ptr<Ui::MergeFilesDlg> ui_;

    // The fields, with the values each opening starts from. The file list
    // lives in the list box only.
    QString outputPath_;
    int32_t sortFlag_ = 1;  // read when files are chosen
    int32_t gapSeconds_ = MergeFilesParams{}.gapSeconds;
    int32_t markerFlag_ = MergeFilesParams{}.addFileMarkers ? 1 : 0;
};

}  // namespace kwx::app
