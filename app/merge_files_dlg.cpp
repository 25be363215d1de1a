#include "app/merge_files_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/multi_select_answer.h"
#include "app/native_path.h"
#include "operations/merge_file_list.h"
#include "operations/merge_files.h"
#include "ui_merge_files_dlg.h"

#include <QListWidgetItem>
#include <QPushButton>

namespace kwx::app {
namespace {

enum Control {
    kCloseButton = 1,
    kOutputEdit = 1004,
    kOutputBrowse = 1005,
    kSelectFilesButton = 1008,
    kMergeButton = 1010,
    kSortCheck = 1011,
    kGapEdit = 1012,
    kMarkerCheck = 1013,
};

// The sort key travels with its line as the item's data.
constexpr int kSortKeyRole = Qt::UserRole;

FileRequest kwxFileRequest() {
    return {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)};
}

QListWidgetItem* listLine(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    return item;
}

}  // namespace

CMergeFilesDlg::CMergeFilesDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::MergeFilesDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1008, &QPushButton::clicked, this, &CMergeFilesDlg::onSelectFiles);
    connect(ui_->button1005, &QPushButton::clicked, this, &CMergeFilesDlg::onBrowseOutput);
    connect(ui_->button1010, &QPushButton::clicked, this, &CMergeFilesDlg::onMergeNow);
    connect(ui_->button1, &QPushButton::clicked, this, &CMergeFilesDlg::accept);

    ui_->list1009->addItem(listLine(instructionLine()));
    showFields();

    // Everything that could change the run is off while it copies, under the wait cursor.
    const auto enableRunControls = [this](bool enabled) {
        runEvents().setControlsEnabled({kMergeButton, kCloseButton, kSelectFilesButton,
                                        kOutputBrowse, kSortCheck, kGapEdit, kMarkerCheck},
                                       enabled);
    };
    runEvents().setReactions({{},
                              [this, enableRunControls](RunPoint point) {
                                  if (point == RunPoint::CopyingBegins) {
                                      runEvents().setWaitCursor(true);
                                      enableRunControls(false);
                                  } else if (point == RunPoint::CopyingEnds) {
                                      enableRunControls(true);
                                  }
                              },
                              [this](RunResult) { runEvents().setWaitCursor(false); }});
}

CMergeFilesDlg::~CMergeFilesDlg() = default;

QString CMergeFilesDlg::instructionLine() {
    return QStringLiteral("Press 'Select Files' button to choose the files you want to merge");
}

void CMergeFilesDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kOutputEdit, outputPath_);
    fx.check(kSortCheck, sortFlag_);
    fx.integer(kGapEdit, gapSeconds_);
    fx.check(kMarkerCheck, markerFlag_);
}

QStringList CMergeFilesDlg::fileListLines() const {
    QStringList lines;
    for (int row = 0; row < ui_->list1009->count(); ++row) {
        lines << ui_->list1009->item(row)->text();
    }
    return lines;
}

void CMergeFilesDlg::setFileList(const std::vector<kwx::MergeListEntry>& entries) {
    ui_->list1009->clear();
    for (const auto& entry : entries) {
        QListWidgetItem* item = listLine(fromNativePath(entry.path));
        item->setData(kSortKeyRole, entry.sortKey);
        ui_->list1009->addItem(item);
    }
}

void CMergeFilesDlg::onSelectFiles() {
    takeFields();  // the sort flag counts as it stands now
    const auto chosen = context().files.chooseFilesToOpen(this, kwxFileRequest());
    if (!chosen || chosen->isEmpty() || !fitsMultiSelectAnswer(*chosen)) return;

    std::vector<std::string> paths;
    for (const QString& path : *chosen) {
        context().dataPath.setFromChosenFile(path);
        paths.push_back(nativePath(path));
    }
    // Files whose status cannot be read are left out without a word.
    setFileList(buildMergeFileList(paths, sortFlag_ != 0).entries);
}

void CMergeFilesDlg::onBrowseOutput() {
    takeFields();
    const auto path = context().files.chooseFileToSave(this, kwxFileRequest());
    if (!path) return;
    outputPath_ = *path;  // the data path stays where the inputs put it
    showFields();
}

MergeFilesParams CMergeFilesDlg::parameters() const {
    MergeFilesParams params;
    // The lines as they stand: before any choice that is the instruction line,
    // which the run then fails to open.
    for (const QString& line : fileListLines()) params.inputPaths.push_back(nativePath(line));
    params.outputPath = nativePath(outputPath_);
    params.gapSeconds = gapSeconds_;
    params.addFileMarkers = markerFlag_ != 0;
    return params;
}

void CMergeFilesDlg::onMergeNow() {
    takeFields();
    // The run shows the wait cursor and disables the seven controls itself,
    // once every input has been opened for its size.
    runWorker([this] { MergeFiles(parameters()).run(runEvents()); });
}

}  // namespace kwx::app
