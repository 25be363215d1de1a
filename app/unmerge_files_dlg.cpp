#include "app/unmerge_files_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/model/empty_input.h"
#include "app/native_path.h"
#include "operations/ddt_output_names.h"
#include "operations/unmerge_files.h"
#include "ui_unmerge_files_dlg.h"

#include <QPushButton>

namespace kwx::app {
namespace {

enum Control {
    kInputEdit = 1001,
    kBrowseButton = 1002,
    kBaseOutputEdit = 1004,
    kRunButton = 1006,
    kStatusLine = 1014,
    kCancelButton = 1015,
    kCloseButton = 1,
};

// Also the state in which the dialog opens: Cancel is only ever enabled by a run.
void showIdle(DialogRunEvents& events) {
    events.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, true);
    events.setControlsEnabled({kCancelButton}, false);
}

// The run can be cancelled from its first read on (finding the sessions reads
// the whole file), so the whole run is busy, not only the copying.
RunReactions unmergeReactions(DialogRunEvents& events) {
    return {[&events] {
                events.setWaitCursor(true);
                events.setControlsEnabled({kRunButton, kBrowseButton, kCloseButton}, false);
                events.setControlsEnabled({kCancelButton}, true);
            },
            nullptr,
            [&events](RunResult) {
                showIdle(events);
                events.setWaitCursor(false);
            }};
}

}  // namespace

CUnmergeFilesDlg::CUnmergeFilesDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::UnmergeFilesDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CUnmergeFilesDlg::onBrowse);
    connect(ui_->button1006, &QPushButton::clicked, this, &CUnmergeFilesDlg::onSplit);
    connect(ui_->button1015, &QPushButton::clicked, this, &CUnmergeFilesDlg::onCancel);
    connect(ui_->button1, &QPushButton::clicked, this, &CUnmergeFilesDlg::reject);

    showFields();
    runEvents().setStatusControl(kStatusLine);
    runEvents().setReactions(unmergeReactions(runEvents()));
    showIdle(runEvents());
}

CUnmergeFilesDlg::~CUnmergeFilesDlg() = default;

void CUnmergeFilesDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kInputEdit, inputPath_);
    fx.text(kBaseOutputEdit, baseOutputName_);
}

void CUnmergeFilesDlg::onBrowse() {
    takeFields();
    const auto path = context().files.chooseFileToOpen(
        this, {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)});
    if (!path) return;
    inputPath_ = *path;
    const NamesFromInput names = namesFromInput(nativePath(inputPath_));
    context().dataPath.set(fromNativePath(names.dataPath));
    baseOutputName_ = fromNativePath(names.baseOutputName);
    showFields();
}

void CUnmergeFilesDlg::onSplit() {
    takeFields();
    const std::string input = nativePath(inputPath_);
    if (startsNoRun(input)) return;
    // An empty base is the one kwxutil-cli unmerge takes without --base: the
    // input's folder and name without its extension. The user sees the base
    // the run uses before it starts.
    const std::string typed = nativePath(baseOutputName_);
    UnmergeFilesParams params;
    params.inputPath = input;
    params.baseOutputName = baseNameForRun(
        input, typedBaseName(typed.empty() ? namesFromInput(input).baseOutputName : typed));
    baseOutputName_ = fromNativePath(*params.baseOutputName);
    showFields();
    // A Cancel click left from an earlier run must not stop this one.
    runEvents().clearCancel();
    runWorker([&] { UnmergeFiles(params).run(runEvents()); });
}

void CUnmergeFilesDlg::onCancel() { runEvents().requestCancel(); }

}  // namespace kwx::app
