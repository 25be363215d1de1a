/*
 * Lets the user pick a KWX source and a header path, then hands both to a ChannelFiles run. The
 * members hold the field values, and exchangeFields() ties each one to its control for
 * takeFields() and showFields(). The Browse and Create handlers therefore take the fields before
 * they change a member and show them afterwards. The run reports back through runEvents(), whose
 * reactions switch the buttons and the wait cursor.
 */
#include "app/channel_files_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/model/empty_input.h"
#include "app/native_path.h"
#include "operations/channel_files.h"
#include "operations/header_file_name.h"
#include "ui_channel_files_dlg.h"

#include <QPushButton>

namespace kwx::app {
namespace {

// The ids are the numbers in the widget names of the form, such as 1002 in button1002. The field
// exchange and the run events address controls by them.
enum Control {
    kCloseButton = 1,
    kInputEdit = 1001,
    kInputBrowse = 1002,
    kHeaderEdit = 1004,
    kHeaderBrowse = 1005,
    kRunButton = 1006,
    kCancelButton = 1015,
    kStatusLine = 1014,
    kPcaCheck = 1016,
    kPcaLimitEdit = 1017,
};

}  // namespace

CChannelFilesDlg::CChannelFilesDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::ChannelFilesDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CChannelFilesDlg::onBrowseInput);
    connect(ui_->button1005, &QPushButton::clicked, this, &CChannelFilesDlg::onBrowseHeader);
    connect(ui_->button1006, &QPushButton::clicked, this, &CChannelFilesDlg::onCreate);
    connect(ui_->button1015, &QPushButton::clicked, this, &CChannelFilesDlg::onCancel);
    connect(ui_->button1, &QPushButton::clicked, this, &CChannelFilesDlg::reject);
    runEvents().setStatusControl(kStatusLine);
    // The run's messages and those of its PCA come without an icon.
    runEvents().setMessagesWithoutIcon(true);

    showFields();
    // Cancel is only ever enabled by a running job.
    setControlEnabled(kCancelButton, false);

    // The reactions stand in the order started, reached, ended. Cancel follows its own pair of
    // points, while the run, Browse and Close buttons are locked from CopyingBegins to
    // CopyingEnds. Cancel is not in that list, so locking the others leaves it usable.
    runEvents().setReactions(
        {[this] { runEvents().setWaitCursor(true); },
         [this](RunPoint point) {
             switch (point) {
                 case RunPoint::CancelPossible:
                     runEvents().setControlsEnabled({kCancelButton}, true);
                     break;
                 case RunPoint::CancelOver:
                     runEvents().setControlsEnabled({kCancelButton}, false);
                     break;
                 case RunPoint::CopyingBegins:
                     runEvents().setControlsEnabled(
                         {kRunButton, kInputBrowse, kHeaderBrowse, kCloseButton}, false);
                     break;
                 case RunPoint::CopyingEnds:
                     runEvents().setControlsEnabled(
                         {kRunButton, kInputBrowse, kHeaderBrowse, kCloseButton}, true);
                     break;
             }
         },
         [this](RunResult) { runEvents().setWaitCursor(false); }});
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
CChannelFilesDlg::~CChannelFilesDlg() = default;

void CChannelFilesDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kInputEdit, inputPath_);
    fx.text(kHeaderEdit, headerPath_);
    fx.check(kPcaCheck, pcaEnabled_);
    fx.integer(kPcaLimitEdit, pcaWaveformLimit_);
}

void CChannelFilesDlg::onBrowseInput() {
    // Without this, text typed since the last exchange would be lost, as showFields() below
    // rewrites the controls from the members.
    takeFields();
    const auto path = context().files.chooseFileToOpen(
        this, {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)});
    if (!path) return;
    inputPath_ = *path;
    context().dataPath.setFromChosenFile(*path);
    // Proposes a header name only when none is set: "rec.kwx" gives "rec.kwx0". A header path
    // already entered stays, even when another input is chosen.
    if (headerPath_.isEmpty()) headerPath_ = inputPath_ + QLatin1Char('0');
    showFields();
}

void CChannelFilesDlg::onBrowseHeader() {
    takeFields();
    const auto path = context().files.chooseFileToSave(
        this, {QString::fromLatin1(kKwxHeaderFilter), QString::fromLatin1(kKwxHeaderExtension)});
    if (!path) return;
    // The header name rule works on native paths, so the choice is converted there and back, and
    // the field shows the name after the rule. The data path stays as it is, since it follows
    // source files only.
    headerPath_ = fromNativePath(applyHeaderNameRule(nativePath(*path)).headerPath);
    showFields();
}

// Reads the members and not the controls, so takeFields() has to come first.
ChannelFilesParams CChannelFilesDlg::parameters() const {
    ChannelFilesParams params;
    params.inputPath = nativePath(inputPath_);
    params.headerPath = nativePath(headerPath_);
    params.pcaEnabled = pcaEnabled_ != 0;
    params.pcaWaveformLimit = pcaWaveformLimit_;
    return params;
}

void CChannelFilesDlg::onCreate() {
    takeFields();
    // Returns before the header field is rewritten when the input path is one that starts no run.
    if (startsNoRun(nativePath(inputPath_))) return;
    // The user sees the header file the run writes before it starts.
    const HeaderFileNames names =
        headerFileNamesFor(nativePath(inputPath_), nativePath(headerPath_));
    headerPath_ = fromNativePath(names.headerPath);
    showFields();
    // A Cancel click left from an earlier run must not stop this one. The run
    // shows the wait cursor and disables the run, Browse and Close buttons itself.
    runEvents().clearCancel();
    // The parameters are built inside the worker, after headerPath_ has received its final name,
    // so the run gets the same path as the field shows.
    runWorker([this] { ChannelFiles(parameters()).run(runEvents()); });
}

// Only leaves a request with the run events and returns; it does not end the run by itself.
void CChannelFilesDlg::onCancel() { runEvents().requestCancel(); }

}  // namespace kwx::app
