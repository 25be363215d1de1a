/*
 * Shows what a recording holds: tables of header, channels and sessions, a list of findings and
 * the picture over its duration. A file arrives through Browse or by being dropped, and both end
 * in showFile(), which empties the display, reads the file into overview_ through the worker and
 * fills the controls only if the read completed. The picture points at overview_ itself, so it
 * must be detached before each read. A range dragged in the picture opens the save-subset dialog
 * with that time span.
 */
#include "app/recording_view_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/native_path.h"
#include "app/recording_picture.h"
#include "app/recording_view_tables.h"
#include "app/save_subset_dlg.h"
#include "ui_recording_view_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

#include <cmath>

namespace kwx::app {
namespace {

enum Control {
    kInputEdit = 1001,
    kBrowseButton = 1002,
    kCancelButton = 1015,
    kStartLabel = 1041,
    kEndLabel = 1042,
    kCloseButton = 1,
};

void showIdle(DialogRunEvents& events) {
    events.setControlsEnabled({kBrowseButton, kCloseButton}, true);
    events.setControlsEnabled({kCancelButton}, false);
}

// The start reaction locks Browse and Close and frees Cancel; the end reaction undoes this
// whatever the result, so a failed or cancelled read leaves the dialog usable. The lambdas keep a
// reference to `events`, which must outlive them.
RunReactions viewReactions(DialogRunEvents& events) {
    return {[&events] {
                events.setWaitCursor(true);
                events.setControlsEnabled({kBrowseButton, kCloseButton}, false);
                events.setControlsEnabled({kCancelButton}, true);
            },
            nullptr,
            [&events](RunResult) {
                showIdle(events);
                events.setWaitCursor(false);
            }};
}

void fillTable(QTableWidget& table, const QStringList& columns, const TableRows& rows) {
    // Clears the old cells and headings first, so no text of the previous file remains. The table
    // owns the items it is given below.
    table.clear();
    table.setColumnCount(static_cast<int>(columns.size()));
    table.setHorizontalHeaderLabels(columns);
    table.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            table.setItem(r, c, new QTableWidgetItem(row[c]));
        }
        // A row of a single cell is text for the whole line rather than a value of the first
        // column, so it is stretched across the table.
        if (row.size() == 1) table.setSpan(r, 0, 1, static_cast<int>(columns.size()));
    }
    table.resizeColumnsToContents();
    table.horizontalHeader()->setStretchLastSection(true);
}

void prepareTable(QTableWidget& table) {
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.verticalHeader()->setVisible(false);
}

}  // namespace

CRecordingViewDlg::CRecordingViewDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::RecordingViewDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CRecordingViewDlg::onBrowse);
    connect(ui_->button1015, &QPushButton::clicked, this, &CRecordingViewDlg::onCancel);
    connect(ui_->button1, &QPushButton::clicked, this, &CRecordingViewDlg::reject);
    connect(ui_->picture1040, &RecordingPicture::rangeChosen, this,
            &CRecordingViewDlg::onRangeChosen);
    for (QTableWidget* table : {ui_->table1030, ui_->table1031, ui_->table1032}) {
        prepareTable(*table);
    }

    showFields();
    runEvents().setReactions(viewReactions(runEvents()));
    showIdle(runEvents());
    showNothing();
}

// Defined here, where the generated Ui class is complete, as the unique_ptr needs to delete it.
CRecordingViewDlg::~CRecordingViewDlg() = default;

RecordingPicture& CRecordingViewDlg::picture() const { return *ui_->picture1040; }

void CRecordingViewDlg::exchangeFields(FieldExchange& fx) { fx.text(kInputEdit, inputPath_); }

QString CRecordingViewDlg::droppedFile(const QMimeData* data) {
    // Exactly one local file counts. Several files, or a web address, give an empty string, which
    // both drag handlers take as nothing to open.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void CRecordingViewDlg::dragEnterEvent(QDragEnterEvent* event) {
    // An event left unaccepted refuses the drag, so no file can be dropped while a read is
    // running.
    if (!workerRunning() && !droppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CRecordingViewDlg::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (workerRunning() || path.isEmpty()) return;
    event->acceptProposedAction();
    showFile(path);
}

void CRecordingViewDlg::onBrowse() {
    const auto path = context().files.chooseFileToOpen(
        this, {QString::fromLatin1(kKwxOrDdtFilter), QString::fromLatin1(kKwxExtension)});
    if (!path) return;
    // The chosen file also sets the data path shared through the context; a dropped file leaves
    // that path as it was.
    context().dataPath.setFromChosenFile(*path);
    showFile(*path);
}

void CRecordingViewDlg::onCancel() { runEvents().requestCancel(); }

void CRecordingViewDlg::showFile(const QString& path) {
    inputPath_ = path;
    showFields();
    // Has to precede the read: it takes overview_ away from the picture, which would otherwise
    // paint from data that is being overwritten.
    showNothing();
    // A cancel asked for during an earlier read must not stop this one.
    runEvents().clearCancel();
    // Stays Failed unless the reader stores its own result. The lambda captures it by reference,
    // so the value is tested only after runWorker() has returned.
    RunResult result = RunResult::Failed;
    runWorker([&] { result = readRecordingOverview(nativePath(path), overview_, runEvents()); });
    if (result == RunResult::Completed) showOverview();
}

void CRecordingViewDlg::showNothing() {
    // Also closes the way to onRangeChosen(), which must not use overview_ while it is empty or
    // half read.
    shown_ = false;
    ui_->picture1040->setOverview(nullptr);
    fillTable(*ui_->table1030, headerColumns(), {});
    fillTable(*ui_->table1031, channelColumns(), {});
    fillTable(*ui_->table1032, sessionColumns(), {});
    ui_->list1033->clear();
    ui_->label1041->clear();
    ui_->label1042->clear();
}

void CRecordingViewDlg::showOverview() {
    shown_ = true;
    fillTable(*ui_->table1030, headerColumns(), headerRows(inputPath_, overview_));
    fillTable(*ui_->table1031, channelColumns(), channelRows(overview_));
    fillTable(*ui_->table1032, sessionColumns(), sessionRows(overview_));
    ui_->list1033->addItems(findingLines(overview_));
    ui_->picture1040->setOverview(&overview_);
    ui_->label1041->setText(QString::asprintf("%.3f s", overview_.startSeconds()));
    ui_->label1042->setText(QString::asprintf("%.3f s", overview_.endSeconds()));
}

// The range on whole milliseconds that holds what was dragged over.
void CRecordingViewDlg::onRangeChosen(double startSeconds, double endSeconds) {
    // Only a KWX recording that is fully shown can be passed on to the subset dialog.
    if (!shown_ || overview_.kind != RecordingOverview::Kind::Kwx) return;
    CSaveSubsetDlg dialog(context(), this);
    dialog.setWindowIcon(windowIcon());
    // The start is rounded down and the end up, so rounding never cuts into the range: 1.2344 s to
    // 2.3451 s becomes 1.234 s to 2.346 s.
    dialog.showTimeRange(inputPath_, std::floor(startSeconds * 1000.0) / 1000.0,
                         std::ceil(endSeconds * 1000.0) / 1000.0);
    dialog.exec();
}

}  // namespace kwx::app
