/*
 * Ties each main-window button listed here to the dialog it opens, and hands the table out whole
 * as a span or one entry at a time by button number. The table is static, so the span and the
 * pointers stay valid while the program runs. An entry holds only a factory; the dialog itself is
 * built when a caller invokes it with a context and a parent.
 */
#include "app/operation_dialogs.h"

#include "app/kwx_dialog.h"

#include "app/channel_files_dlg.h"
#include "app/channel_subset_dlg.h"
#include "app/extract_cont_to_ddt_dlg.h"
#include "app/merge_files_dlg.h"
#include "app/recording_view_dlg.h"
#include "app/save_subset_dlg.h"
#include "app/split_ddt_by_channel_dlg.h"
#include "app/split_ddt_by_time_dlg.h"
#include "app/unmerge_files_dlg.h"

// One entry per line, a blank line between them, so that each dialog added
// later touches only its own lines.

namespace kwx::app {
namespace {

const OperationDialog kOperationDialogs[] = {
    {1001, 130, "merge-files", &makeDialog<CMergeFilesDlg>},

    {1000, 129, "save-subset", &makeDialog<CSaveSubsetDlg>},

    {1002, 131, "channel-files", &makeDialog<CChannelFilesDlg>},

    {1014, 132, "save-channel-subset", &makeDialog<CChannelSubsetDlg>},

    {1015, 135, "extract-continuous", &makeDialog<CExtractContToDDTDlg>},

    {1003, 133, "split-ddt-by-channel", &makeDialog<CSplitDDTByChannelDlg>},

    {1004, 134, "split-ddt-by-time", &makeDialog<CSplitDDTByTimeDlg>},

    {1016, 136, "unmerge-files", &makeDialog<CUnmergeFilesDlg>},

    {1017, 137, "recording-view", &makeDialog<CRecordingViewDlg>},
};

}  // namespace

std::span<const OperationDialog> operationDialogs() { return kOperationDialogs; }

// The first match wins, so a button number listed twice would hide its later entry. A number
// without an entry gives nullptr, which callers must check for.
const OperationDialog* operationDialogForButton(int buttonId) {
    for (const OperationDialog& entry : kOperationDialogs) {
        if (entry.buttonId == buttonId) return &entry;
    }
    return nullptr;
}

QString notAvailableNotice() {
    return QStringLiteral("This function is not available in this build of KwxUtil yet.");
}

}  // namespace kwx::app
