/*
 * Runs the dialog that copies part of a KWX file, chosen by size or by time range. The member
 * fields are the working state: each handler first takes the controls' contents into them, changes
 * them, and shows them again if needed. The mode decides which controls can be edited, so the
 * enabling rule has to run after each change of mode. A run gets its parameters from the members,
 * and its events switch the buttons off and on around the copying.
 */
#include "app/save_subset_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/native_path.h"
#include "operations/save_subset.h"
#include "ui_save_subset_dlg.h"

#include <QPushButton>
#include <QRadioButton>

namespace kwx::app {
namespace {

// The values are the control numbers of the form, where they also end the widget names:
// kSourceBrowse, 1002, is ui_->button1002.
enum Control {
    kSourceEdit = 1001,
    kSourceBrowse = 1002,
    kSizeLimitEdit = 1003,
    kDestinationEdit = 1004,
    kDestinationBrowse = 1005,
    kRunButton = 1006,
    kRangeStartEdit = 1008,
    kRangeEndEdit = 1009,
    kSizeModeRadio = 1018,
    kTimeRangeRadio = 1019,
    kSplitCheck = 1020,
    kShiftCheck = 1042,
    kCloseButton = 2,
};

FileRequest kwxFileRequest() {
    return {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)};
}

}  // namespace

CSaveSubsetDlg::CSaveSubsetDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::SaveSubsetDlg>()) {
    ui_->setupUi(this);
    // clicked() is emitted for a user's click but not when code checks a button, so showing the
    // fields does not run the handler. Code that sets the mode must apply the enabling rule
    // itself.
    connect(ui_->radio1018, &QRadioButton::clicked, this, &CSaveSubsetDlg::onModeClicked);
    connect(ui_->radio1019, &QRadioButton::clicked, this, &CSaveSubsetDlg::onModeClicked);
    connect(ui_->button1002, &QPushButton::clicked, this, &CSaveSubsetDlg::onBrowseSource);
    connect(ui_->button1005, &QPushButton::clicked, this, &CSaveSubsetDlg::onBrowseDestination);
    connect(ui_->button1006, &QPushButton::clicked, this, &CSaveSubsetDlg::onSaveSubset);
    connect(ui_->button2, &QPushButton::clicked, this, &CSaveSubsetDlg::reject);

    showFields();
    takeFields();
    applyEnablingRule();

    // The run buttons are off while a run copies; the handler shows the wait cursor.
    runEvents().setReactions(
        {{},
         [this](RunPoint point) {
             // With these buttons off, a click during the copying can neither start a second run
             // nor close the dialog. Both lists must name the same controls, or one would stay
             // disabled after the run.
             if (point == RunPoint::CopyingBegins) {
                 runEvents().setControlsEnabled(
                     {kRunButton, kSourceBrowse, kDestinationBrowse, kCloseButton}, false);
             } else if (point == RunPoint::CopyingEnds) {
                 runEvents().setControlsEnabled(
                     {kRunButton, kCloseButton, kSourceBrowse, kDestinationBrowse}, true);
             }
         },
         {}});
}

CSaveSubsetDlg::~CSaveSubsetDlg() = default;

// One list serves both directions, members to controls and back, so a new field needs just one
// line here.
void CSaveSubsetDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kSourceEdit, sourcePath_);
    fx.text(kDestinationEdit, destinationPath_);
    fx.integer(kSizeLimitEdit, sizeLimitMb_);
    // The order in the list gives the value of mode_: kSizeModeRadio is 0 and kTimeRangeRadio is
    // 1.
    fx.radioGroup({kSizeModeRadio, kTimeRangeRadio}, mode_);
    fx.number(kRangeStartEdit, rangeStartSeconds_);
    fx.number(kRangeEndEdit, rangeEndSeconds_);
    fx.check(kSplitCheck, splitFlag_);
    fx.check(kShiftCheck, shiftFlag_);
}

void CSaveSubsetDlg::applyEnablingRule() {
    const bool timeRange = mode_ == 1;
    setControlEnabled(kRangeStartEdit, timeRange);
    setControlEnabled(kRangeEndEdit, timeRange);
    setControlEnabled(kShiftCheck, timeRange);
    setControlEnabled(kSizeLimitEdit, !timeRange);
    setControlEnabled(kSplitCheck, false);
    setControlVisible(kSplitCheck, false);
}

void CSaveSubsetDlg::showTimeRange(const QString& sourcePath, double startSeconds,
                                   double endSeconds) {
    // Takes in what the user has typed before showFields() writes all fields back; otherwise the
    // destination and size limit would return to older values.
    takeFields();
    sourcePath_ = sourcePath;
    mode_ = 1;
    rangeStartSeconds_ = startSeconds;
    rangeEndSeconds_ = endSeconds;
    showFields();
    applyEnablingRule();
}

void CSaveSubsetDlg::onModeClicked() {
    takeFields();
    applyEnablingRule();
}

void CSaveSubsetDlg::onBrowseSource() {
    takeFields();
    const auto path = context().files.chooseFileToOpen(this, kwxFileRequest());
    // A cancelled chooser leaves the source and the remembered data folder as they were.
    if (!path) return;
    sourcePath_ = *path;
    context().dataPath.setFromChosenFile(*path);
    showFields();
}

void CSaveSubsetDlg::onBrowseDestination() {
    takeFields();
    const auto path = context().files.chooseFileToSave(this, kwxFileRequest());
    if (!path) return;
    destinationPath_ = *path;
    showFields();
}

// Reads the members, not the controls, so takeFields() must come first. Values of the mode not
// chosen are passed along too.
SaveSubsetParams CSaveSubsetDlg::parameters() const {
    SaveSubsetParams params;
    params.sourcePath = nativePath(sourcePath_);
    params.destinationPath = nativePath(destinationPath_);
    params.sizeLimitMb = sizeLimitMb_;
    // Any value other than 1 selects the first megabytes, which matches the enabling rule.
    params.mode = mode_ == 1 ? SubsetMode::TimeRange : SubsetMode::FirstMegabytes;
    params.rangeStartSeconds = rangeStartSeconds_;
    params.rangeEndSeconds = rangeEndSeconds_;
    params.shiftTimestamps = shiftFlag_ != 0;
    return params;
}

void CSaveSubsetDlg::onSaveSubset() {
    // The wait cursor lasts until the handler returns, so it also covers the checks before the
    // copying begins.
    WaitCursor wait;
    takeFields();
    runWorker([this] { SaveSubset(parameters()).run(runEvents()); });
}

}  // namespace kwx::app
