/*
 * Runs Qt's file dialog for the four ways of choosing and turns the program's '|' separated
 * filters into Qt's form. The public choosers are thin wrappers: each hands its mode to
 * runDialog(), which sets up the dialog, waits for the user and returns either nothing or a list
 * with at least one path. The choosers for a single file rely on that when they take the first
 * entry.
 */
#include "app/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace kwx::app {
namespace {

QString qtPatterns(const QString& patterns) {
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        if (pattern == u"*.*") pattern = QStringLiteral("*");
    }
    return list.join(u' ');
}

// Cuts from the last '(' only, and only when the text ends in ')': "Data (raw) (*.kwx)" becomes
// "Data (raw)". Other descriptions are just trimmed.
QString withoutParenthesisedTail(const QString& description) {
    const QString trimmed = description.trimmed();
    if (trimmed.endsWith(u')')) {
        const qsizetype open = trimmed.lastIndexOf(u'(');
        if (open >= 0) return trimmed.left(open).trimmed();
    }
    return trimmed;
}

enum class Mode { Open, OpenOrCreate, OpenMany, Save };

std::optional<QStringList> runDialog(QWidget* parent, const FileRequest& request, Mode mode) {
    QFileDialog dialog(parent, mode == Mode::Save ? QObject::tr("Save As") : QObject::tr("Open"),
                       QDir::currentPath());
    dialog.setNameFilters(nameFiltersFrom(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    switch (mode) {
        case Mode::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case Mode::OpenOrCreate:
            // Any name, new or existing, with no question. The desktops' own
            // open choosers insist on an existing file, so Qt's chooser is used.
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // AnyFile is what lets a name that does not exist yet be accepted; ExistingFile would
            // refuse it.
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            break;
        case Mode::OpenMany:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = dialog.selectedFiles();
    // Qt reports paths with forward slashes; on Windows these become backslashes, elsewhere
    // nothing changes.
    for (QString& file : files) file = QDir::toNativeSeparators(file);
    // Keeps the promise that a returned list is never empty, without which first() in the callers
    // would be invalid.
    if (files.isEmpty()) return std::nullopt;
    return files;
}

}  // namespace

// Walks the parts two at a time. "A|*.a||" splits into "A", "*.a", "" and "", so the second pair
// is empty and is skipped. The bound i + 1 also drops a last description that has no partner.
QStringList nameFiltersFrom(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = qtPatterns(parts[i + 1]);
        if (description.isEmpty() || patterns.isEmpty()) continue;
        // Passing both texts to one arg() call fills them in a single pass, so a "%2" inside a
        // description is not taken for a placeholder.
        nameFilters << QStringLiteral("%1 (%2)").arg(withoutParenthesisedTail(description),
                                                     patterns);
    }
    return nameFilters;
}

std::optional<QString> DesktopFileChooser::chooseFileToOpen(QWidget* parent,
                                                            const FileRequest& request) {
    const auto files = runDialog(parent, request, Mode::Open);
    if (!files) return std::nullopt;
    return files->first();
}

std::optional<QString> DesktopFileChooser::chooseFileToOpenOrCreate(QWidget* parent,
                                                                    const FileRequest& request) {
    const auto files = runDialog(parent, request, Mode::OpenOrCreate);
    if (!files) return std::nullopt;
    return files->first();
}

// Hands the list on whole, so a caller that gets a value can count on at least one path.
std::optional<QStringList> DesktopFileChooser::chooseFilesToOpen(QWidget* parent,
                                                                 const FileRequest& request) {
    return runDialog(parent, request, Mode::OpenMany);
}

std::optional<QString> DesktopFileChooser::chooseFileToSave(QWidget* parent,
                                                            const FileRequest& request) {
    const auto files = runDialog(parent, request, Mode::Save);
    if (!files) return std::nullopt;
    return files->first();
}

}  // namespace kwx::app
