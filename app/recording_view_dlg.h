#pragma once
// Dialog 137, "Show what is in a file": what `kwxutil-cli info` reports of a
// KWX recording or a DDT file, laid out for reading (header fields, channel
// tables, the sessions of a merged file, problems and notes), above them a
// picture over the whole duration. A file comes from Browse or is dropped on
// the dialog (or on the main window, which opens the dialog with it). A range
// dragged across the picture opens "Save a subset" with that time range.

#include "app/kwx_dialog.h"
#include "operations/recording_overview.h"

#include <QString>

#include <memory>

namespace Ui {
class RecordingViewDlg;
}

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace kwx::app {

class RecordingPicture;

class CRecordingViewDlg : public KwxDialog {
    Q_OBJECT

public:
    explicit CRecordingViewDlg(DialogContext& context, QWidget* parent = nullptr);
    ~CRecordingViewDlg() override;

    // Reads the file and shows it (a run: progress, Cancel, messages in boxes).
    void showFile(const QString& path);

    RecordingPicture& picture() const;
    const RecordingOverview& overview() const { return overview_; }

    // The one local file of a drag, or an empty string.
    static QString droppedFile(const QMimeData* data);

protected:
    void exchangeFields(FieldExchange& exchange) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onBrowse();
    void onCancel();
    void onRangeChosen(double startSeconds, double endSeconds);
    void showOverview();
    void showNothing();

    std::unique_ptr<Ui::RecordingViewDlg> ui_;
    RecordingOverview overview_;
    bool shown_ = false;

    QString inputPath_;
};

}  // namespace kwx::app
