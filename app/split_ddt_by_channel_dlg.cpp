/*
 * Lets the user pick a DDT file and a base output name, and starts the run that writes one file
 * per channel. Handlers take the controls into the two members, work on those and show them again.
 * The run reports through the dialog's run events, which also switch the buttons and carry a
 * Cancel request back to it.
 */
#include "app/split_ddt_by_channel_dlg.h"

#include "app/data_path.h"
#include "app/ddt_split_buttons.h"
#include "app/dialog_run_events.h"
#include "app/field_exchange.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/model/empty_input.h"
#include "app/native_path.h"
#include "operations/ddt_output_names.h"
#include "operations/split_ddt_by_channel.h"
#include "ui_split_ddt_by_channel_dlg.h"

#include <QPushButton>

namespace kwx::app {
namespace {

// Just the two exchanged fields need numbers here; the buttons are reached through ui_.
enum Control {
    kInputEdit = 1001,
    kBaseOutputEdit = 1004,
};

}  // namespace

CSplitDDTByChannelDlg::CSplitDDTByChannelDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent), ui_(std::make_unique<Ui::SplitDdtByChannelDlg>()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CSplitDDTByChannelDlg::onBrowse);
    connect(ui_->button1006, &QPushButton::clicked, this, &CSplitDDTByChannelDlg::onCreate);
    connect(ui_->button1015, &QPushButton::clicked, this, &CSplitDDTByChannelDlg::onCancel);
    connect(ui_->button1, &QPushButton::clicked, this, &CSplitDDTByChannelDlg::reject);

    showFields();
    runEvents().setReactions(ddt_split_buttons::splitReactions(runEvents()));
    ddt_split_buttons::showIdle(runEvents());  // Cancel only ever enabled by a run
}

CSplitDDTByChannelDlg::~CSplitDDTByChannelDlg() = default;

void CSplitDDTByChannelDlg::exchangeFields(FieldExchange& fx) {
    fx.text(kInputEdit, inputPath_);
    fx.text(kBaseOutputEdit, baseOutputName_);
}

void CSplitDDTByChannelDlg::onBrowse() {
    takeFields();
    const auto path = context().files.chooseFileToOpen(
        this, {QString::fromLatin1(kDdtFilter), QString::fromLatin1(kDdtExtension)});
    if (!path) return;
    inputPath_ = *path;
    // Choosing a file replaces the base output name, even one typed before, and sets the data path
    // to match the input.
    const NamesFromInput names = namesFromInput(nativePath(inputPath_));
    context().dataPath.set(fromNativePath(names.dataPath));
    baseOutputName_ = fromNativePath(names.baseOutputName);
    showFields();
}

void CSplitDDTByChannelDlg::onCreate() {
    takeFields();
    // Returns before anything changes, so the typed base name stays as it is.
    if (startsNoRun(nativePath(inputPath_))) return;
    // The user sees the base the run uses before it starts.
    SplitDdtByChannelParams params;
    const std::string input = nativePath(inputPath_);
    params.inputPath = input;
    // The typed name and the input together decide the base. It goes into the parameters and the
    // field alike, so the display and the run cannot disagree.
    params.baseOutputName = baseNameForRun(input, typedBaseName(nativePath(baseOutputName_)));
    baseOutputName_ = fromNativePath(*params.baseOutputName);
    showFields();
    // A Cancel click left from an earlier run must not stop this one. The run
    // shows the wait cursor and switches the run, Browse, Close and Cancel buttons.
    runEvents().clearCancel();
    // The lambda holds params by reference, so the work has to finish before this handler returns.
    runWorker([&] { SplitDdtByChannel(params).run(runEvents()); });
}

// Just records the request; the run itself stops when it next looks for one.
void CSplitDDTByChannelDlg::onCancel() { runEvents().requestCancel(); }

}  // namespace kwx::app
