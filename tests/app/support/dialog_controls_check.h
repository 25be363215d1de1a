#pragma once
// The look of a dialog's controls as a table, checked in one call:
//
//   expectControls(dialog, {{1001, "", true}, {1015, "Cancel", false}});

#include "app/kwx_dialog.h"

#include <QList>
#include <QString>

#include <optional>

namespace kwx::app::test {

struct ExpectedControl {
    int id;
    QString text;  // of a line edit, a button or a label
    bool enabled;
    std::optional<bool> readOnly = std::nullopt;  // line edits only; unchecked when empty
};

// The text a line edit, a button or a label shows; empty for other widgets.
QString shownText(QWidget* widget);

// Each control exists, shows its text and is enabled as listed; a failure
// names the control's id.
void expectControls(const KwxDialog& dialog, const QList<ExpectedControl>& controls);

}  // namespace kwx::app::test
