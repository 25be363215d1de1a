/*
 * Collects a choice of channels and a stretch of time, and runs ChannelSubset to save that part of
 * a KWX file into another. Field values live in the members, with the radio groups held as numbers
 * that parameters() turns into the run's enums. A click on a channel mode takes the fields and
 * then enables the controls that belong to that mode. Save takes the fields once more and starts
 * the run, which locks the buttons through the reactions set in the constructor.
 */
#include "app/channel_subset_dlg.h"

#include "app/data_path.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/model/channel_subset_field_bounds.h"
#include "app/native_path.h"
#include "operations/channel_subset.h"
#include "ui_channel_subset_dlg.h"

#include <QPushButton>
#include <QRadioButton>

namespace kwx::app {
namespace {

// These numbers also occur in the form's widget names, such as radio1035. The end-of-stretch
// buttons are not numbered in the order of their meaning, so a mode must not be worked out from an
// id.
enum Control {
    kCloseButton = 1,
    kInputEdit = 1001,
    kInputBrowse = 1002,
    kOutputEdit = 1004,
    kOutputBrowse = 1005,
    kRunButton = 1006,
    kFromChannelEdit = 1008,
    kToChannelEdit = 1009,
    kStartAtTimeRadio = 1022,
    kStartTimeEdit = 1023,
    kStartAtEventRadio = 1024,
    kStartEventEdit = 1025,
    kEndAtFileEndRadio = 1026,
    kEndTimeEdit = 1027,
    kEndAtEventRadio = 1028,
    kEndEventEdit = 1029,
    kEndAtTimeRadio = 1030,
    kAllInRangeRadio = 1035,
    kIndividualRadio = 1036,
    kChannelListEdit = 1037,
    kFromLabel = 1039,
    kToLabel = 1040,
    kSaveAnalogCheck = 1041,
};

// Source and destination are both KWX files, so the two Browse buttons share this filter and
// extension.
FileRequest kwxFileRequest() {
    return {QString::fromLatin1(kKwxFilter), QString::fromLatin1(kKwxExtension)};
}

}  // namespace

CChannelSubsetDlg::CChannelSubsetDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::ChannelSubsetDlg>()) {
    ui_->setupUi(this);
    connect(ui_->radio1035, &QRadioButton::clicked, this, &CChannelSubsetDlg::onChannelModeClicked);
    connect(ui_->radio1036, &QRadioButton::clicked, this, &CChannelSubsetDlg::onChannelModeClicked);
    connect(ui_->button1002, &QPushButton::clicked, this, &CChannelSubsetDlg::onBrowseInput);
    connect(ui_->button1005, &QPushButton::clicked, this, &CChannelSubsetDlg::onBrowseOutput);
    connect(ui_->button1006, &QPushButton::clicked, this, &CChannelSubsetDlg::onSaveSubset);
    connect(ui_->button1, &QPushButton::clicked, this, &CChannelSubsetDlg::accept);

    // The initial values go out to the controls and are read back before the enabling rule runs,
    // because that rule looks at channelMode_ and not at the radio buttons.
    showFields();
    takeFields();
    applyEnablingRule();

    // A run shows the wait cursor throughout and locks its buttons while it copies.
    runEvents().setReactions(
        {[this] { runEvents().setWaitCursor(true); },
         [this](RunPoint point) {
             if (point == RunPoint::CopyingBegins) {
                 runEvents().setControlsEnabled(
                     {kRunButton, kInputBrowse, kOutputBrowse, kCloseButton}, false);
             } else if (point == RunPoint::CopyingEnds) {
                 runEvents().setControlsEnabled(
                     {kRunButton, kCloseButton, kInputBrowse, kOutputBrowse}, true);
             }
         },
         [this](RunResult) { runEvents().setWaitCursor(false); }});
}

// The Ui type is complete only in this source file, and the unique_ptr member needs it complete
// for deletion.
CChannelSubsetDlg::~CChannelSubsetDlg() = default;

void CChannelSubsetDlg::exchangeFields(FieldExchange& fx) {
    using Bounds = ChannelSubsetFieldBounds;
    fx.text(kInputEdit, inputPath_);
    fx.text(kOutputEdit, outputPath_);
    // Channel and event fields are exchanged together with their lowest and highest values; the
    // two time fields below carry no limits.
    fx.integer(kFromChannelEdit, fromChannel_, Bounds::kLowestChannel, Bounds::kHighestChannel);
    fx.integer(kToChannelEdit, toChannel_, Bounds::kLowestChannel, Bounds::kHighestChannel);
    fx.number(kStartTimeEdit, startSeconds_);
    fx.number(kEndTimeEdit, endSeconds_);
    fx.integer(kStartEventEdit, startEventChannel_, Bounds::kLowestEventChannel,
               Bounds::kHighestEventChannel);
    fx.integer(kEndEventEdit, endEventChannel_, Bounds::kLowestEventChannel,
               Bounds::kHighestEventChannel);
    fx.radioGroup({kStartAtTimeRadio, kStartAtEventRadio}, startMode_);
    // The position in the list is the value of endMode_: file end 0, time 1, event 2. The time
    // button, 1030, therefore stands before the event button, 1028. Sorting the list by id would
    // swap the two meanings in parameters().
    fx.radioGroup({kEndAtFileEndRadio, kEndAtTimeRadio, kEndAtEventRadio}, endMode_);
    fx.text(kChannelListEdit, channelListText_);
    fx.radioGroup({kAllInRangeRadio, kIndividualRadio}, channelMode_);
    fx.check(kSaveAnalogCheck, saveAnalogFlag_);
}

// The range fields serve "All in range", the list field "Individual Channels".
void CChannelSubsetDlg::applyEnablingRule() {
    // Exactly one side is enabled at a time: mode 0 opens the two channel fields with their
    // labels, and any other value opens the list.
    const bool range = channelMode_ == 0;
    for (int id : {kFromLabel, kFromChannelEdit, kToLabel, kToChannelEdit}) {
        setControlEnabled(id, range);
    }
    setControlEnabled(kChannelListEdit, !range);
}

void CChannelSubsetDlg::onChannelModeClicked() {
    // Brings the clicked mode into channelMode_; without it the rule would still act on the
    // previous mode.
    takeFields();
    applyEnablingRule();
}

void CChannelSubsetDlg::onBrowseInput() {
    // Keeps what the user has typed in the other fields, since showFields() writes all of them
    // again after a choice.
    takeFields();
    const auto path = context().files.chooseFileToOpen(this, kwxFileRequest());
    if (!path) return;
    inputPath_ = *path;
    // Only the source moves the data path; onBrowseOutput() leaves it alone.
    context().dataPath.setFromChosenFile(*path);
    showFields();
}

void CChannelSubsetDlg::onBrowseOutput() {
    takeFields();
    const auto path = context().files.chooseFileToSave(this, kwxFileRequest());
    if (!path) return;
    outputPath_ = *path;
    showFields();
}

// Copies the values of both alternatives, whichever is selected, and leaves it to the enums to say
// which ones count. With channelMode_ 1, for example, fromChannel and toChannel are still filled
// in beside the list. The values come from the members, so the fields must have been taken before.
ChannelSubsetParams CChannelSubsetDlg::parameters() const {
    ChannelSubsetParams params;
    params.inputPath = nativePath(inputPath_);
    params.outputPath = nativePath(outputPath_);
    // Only 1 selects the list; any other value falls back to the range. The start and end modes
    // below have a fallback too: a time for the start, the file end for the end.
    params.channels = channelMode_ == 1 ? ChannelChoice::List : ChannelChoice::Range;
    params.fromChannel = fromChannel_;
    params.toChannel = toChannel_;
    // toStdString() gives UTF-8, whereas the two paths go through nativePath().
    params.channelListText = channelListText_.toStdString();
    params.start = startMode_ == 1 ? StretchStart::AtEvent : StretchStart::AtTime;
    params.startSeconds = startSeconds_;
    params.startEventChannel = startEventChannel_;
    // For example, endMode_ 2 gives AtEvent, 1 gives AtTime and 0 gives AtFileEnd.
    params.end = endMode_ == 2   ? StretchEnd::AtEvent
                 : endMode_ == 1 ? StretchEnd::AtTime
                                 : StretchEnd::AtFileEnd;
    params.endSeconds = endSeconds_;
    params.endEventChannel = endEventChannel_;
    params.saveAnalog = saveAnalogFlag_ != 0;
    return params;
}

// The order matters: parameters() is called inside the worker and reads the members, so the fields
// are taken first.
void CChannelSubsetDlg::onSaveSubset() {
    WaitCursor wait;  // from before the fields are taken to the end of the run
    takeFields();
    // The run disables and enables the run, Browse and Close buttons itself.
    runWorker([this] { ChannelSubset(parameters()).run(runEvents()); });
}

}  // namespace kwx::app
