#include "app/split_ddt_by_time_dlg.h"

#include "app/data_path.h"
#include "app/ddt_split_buttons.h"
#include "app/dialog_run_events.h"
#include "app/file_chooser.h"
#include "app/file_filters.h"
#include "app/native_path.h"
#include "operations/split_ddt_by_time.h"
#include "ui_split_ddt_by_time_dlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace kwx::app {
namespace {

using Figures = kwx::SplitByTimeFigures;

constexpr int kResetButton = 1045;

bool holdsPath(int controlId) {
    return controlId == Figures::kInputPath || controlId == Figures::kBaseOutputName;
}

}  // namespace

CSplitDDTByTimeDlg::CSplitDDTByTimeDlg(DialogContext& context, QWidget* parent)
    : KwxDialog(context, parent),
      ui_(std::make_unique<Ui::SplitDdtByTimeDlg>()),
      figures_(runEvents()) {
    ui_->setupUi(this);
    connect(ui_->button1002, &QPushButton::clicked, this, &CSplitDDTByTimeDlg::onBrowse);
    connect(ui_->button1045, &QPushButton::clicked, this, &CSplitDDTByTimeDlg::onReset);
    // Every change of the text, typed or set, runs the seconds rule; the
    // dialog's own changes come from the figures, which have run it already.
    connect(ui_->edit1027, &QLineEdit::textChanged, this,
            &CSplitDDTByTimeDlg::onSecondsTextChanged);
    connect(ui_->button1006, &QPushButton::clicked, this, &CSplitDDTByTimeDlg::onCreate);
    connect(ui_->button1015, &QPushButton::clicked, this, &CSplitDDTByTimeDlg::onCancel);
    connect(ui_->button1, &QPushButton::clicked, this, &CSplitDDTByTimeDlg::reject);

    // A hidden leftover line keeps its place, so the rows below stay put.
    for (int id : Figures::kLeftoverLine) {
        if (QWidget* widget = control(id)) {
            QSizePolicy policy = widget->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            widget->setSizePolicy(policy);
        }
    }
    showFigures();
    runEvents().setReactions(ddt_split_buttons::splitReactions(runEvents()));
    ddt_split_buttons::showIdle(runEvents());  // Cancel only ever enabled by a run
}

CSplitDDTByTimeDlg::~CSplitDDTByTimeDlg() = default;

void CSplitDDTByTimeDlg::copyTextsIn() {
    for (int id : {Figures::kInputPath, Figures::kBaseOutputName}) {
        figures_.setControlText(id, nativePath(control<QLineEdit>(id)->text()));
    }
}

void CSplitDDTByTimeDlg::showFigures() {
    for (int id : Figures::kTextControls) {
        auto* edit = control<QLineEdit>(id);
        const std::string text = figures_.controlText(id);
        const QString shown = holdsPath(id) ? fromNativePath(text) : QString::fromStdString(text);
        // An unchanged text is left alone: the cursor stays where the user types.
        if (edit->text() == shown) continue;
        const QSignalBlocker noRuleRun(edit);
        edit->setText(shown);
    }
    for (int id : Figures::kLeftoverLine) setControlVisible(id, figures_.leftoverLineVisible());
}

void CSplitDDTByTimeDlg::onBrowse() {
    const auto path = context().files.chooseFileToOpen(
        this, {QString::fromLatin1(kDdtFilter), QString::fromLatin1(kDdtExtension)});
    if (!path) return;
    copyTextsIn();
    figures_.browsed(nativePath(*path));
    context().dataPath.set(fromNativePath(figures_.dataPath()));
    showFigures();
}

void CSplitDDTByTimeDlg::onReset() {
    copyTextsIn();
    figures_.reset();
    context().dataPath.set(fromNativePath(figures_.dataPath()));
    showFigures();
}

void CSplitDDTByTimeDlg::onSecondsTextChanged(const QString& text) {
    copyTextsIn();
    figures_.secondsTextChanged(text.toStdString());
    showFigures();
}

void CSplitDDTByTimeDlg::onCreate() {
    copyTextsIn();
    const auto params = figures_.prepareRun();
    showFigures();
    if (!params) return;
    // A Cancel click left from an earlier run must not stop this one. The run
    // shows the wait cursor and switches the run, Browse, Close and Cancel
    // buttons; Reset and the seconds stay out of reach too, since the run lets
    // events through for Cancel.
    runEvents().clearCancel();
    setControlEnabled(kResetButton, false);
    setControlEnabled(Figures::kSecondsText, false);
    runWorker([&] { SplitDdtByTime(*params).run(runEvents()); });
    setControlEnabled(kResetButton, true);
    setControlEnabled(Figures::kSecondsText, true);
}

void CSplitDDTByTimeDlg::onCancel() { runEvents().requestCancel(); }

}  // namespace kwx::app
