#include "app/extract_cont_to_ddt_dlg.h"

#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/native_path.h"
#include "operations/extract_cont_to_ddt.h"
#include "ui_extract_cont_to_ddt_dlg.h"

#include <QCheckBox>
#include <QPushButton>

namespace kwx::app {
namespace {

enum Control {
    kInputEdit = 1001,
    kDdtOutputEdit = 1004,
    kStrippedOutputEdit = 1006,
    kStrippedBrowse = 1008,
    kWriteStrippedCheck = 1041,
    kStrippedLabel = 1044,
};

FileRequest kwxFileRequest() {
    return {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)};
}

FileRequest ddtFileRequest() {
    return {QString::fromLatin1(kDdtFilter), QString::fromLatin1(kDdtExtension)};
}

}  // namespace

CExtractContToDDTDlg::CExtractContToDDTDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::ExtractContToDdtDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CExtractContToDDTDlg::onBrowseInput);
    connect(ui_->button1005, &QPushButton::clicked, this, &CExtractContToDDTDlg::onBrowseDdtOutput);
    connect(ui_->button1008, &QPushButton::clicked, this,
            &CExtractContToDDTDlg::onBrowseStrippedOutput);
    connect(ui_->check1041, &QCheckBox::clicked, this,
            &CExtractContToDDTDlg::refreshStrippedControls);
    connect(ui_->button1043, &QPushButton::clicked, this, &CExtractContToDDTDlg::onExtract);
    connect(ui_->button1, &QPushButton::clicked, this, &CExtractContToDDTDlg::reject);

    showFields();
    refreshStrippedControls();

    // The stripped output's controls are off while a run writes; the cursor waits throughout.
    runEvents().setReactions({[this] { runEvents().setWaitCursor(true); },
                              [this](RunPoint point) {
                                  if (point == RunPoint::CopyingBegins)
                                      enableStrippedControls(false);
                                  if (point == RunPoint::CopyingEnds)
                                      enableStrippedControls(writeStripped_ != 0);
                              },
                              [this](RunResult) { runEvents().setWaitCursor(false); }});
}

CExtractContToDDTDlg::~CExtractContToDDTDlg() = default;

void CExtractContToDDTDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kInputEdit, inputPath_);
    fx.text(kDdtOutputEdit, ddtOutputPath_);
    fx.check(kWriteStrippedCheck, writeStripped_);
    fx.text(kStrippedOutputEdit, strippedOutputPath_);
}

// The label, edit and "Browse..." of the stripped output are enabled exactly
// when the check box is set and no run is going on.
void CExtractContToDDTDlg::enableStrippedControls(bool enabled) {
    runEvents().setControlsEnabled({kStrippedLabel, kStrippedOutputEdit, kStrippedBrowse}, enabled);
}

// Only called while no extraction runs.
void CExtractContToDDTDlg::refreshStrippedControls() {
    takeFields();
    enableStrippedControls(writeStripped_ != 0);
}

// None of the choosers starts from or moves the data path.
void CExtractContToDDTDlg::onBrowseInput() {
    takeFields();
    const auto path = context().files.chooseFileToOpen(this, kwxFileRequest());
    if (!path) return;
    inputPath_ = *path;
    showFields();
}

// An open chooser on purpose: it takes a new name, and choosing an existing
// DDT file asks nothing.
void CExtractContToDDTDlg::onBrowseDdtOutput() {
    takeFields();
    const auto path = context().files.chooseFileToOpenOrCreate(this, ddtFileRequest());
    if (!path) return;
    ddtOutputPath_ = *path;
    showFields();
}

void CExtractContToDDTDlg::onBrowseStrippedOutput() {
    takeFields();
    const auto path = context().files.chooseFileToSave(this, kwxFileRequest());
    if (!path) return;
    strippedOutputPath_ = *path;
    showFields();
}

ExtractContToDdtParams CExtractContToDDTDlg::parameters() const {
    ExtractContToDdtParams params;
    params.inputPath = nativePath(inputPath_);
    params.ddtOutputPath = nativePath(ddtOutputPath_);
    // The stripped path is ignored while the check box is clear.
    if (writeStripped_ != 0) params.strippedOutputPath = nativePath(strippedOutputPath_);
    return params;
}

void CExtractContToDDTDlg::onExtract() {
    takeFields();
    // The run shows the wait cursor and disables the stripped-output controls
    // while it goes on; it leaves every other control as it is.
    runWorker([this] { ExtractContToDdt(parameters()).run(runEvents()); });
}

}  // namespace kwx::app
