#pragma once
// The file choosers of the dialogs, behind an interface so that tests can
// script the user's choice. Filters are written as pairs of description and
// patterns separated by '|' and ended by "||":
//   "Corvane Files (*.kwx)|*.kwx|All Files (*.*)|*.*||"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kwx::app {

struct FileRequest {
    QString filter;            // "Description|patterns|...||"
    QString defaultExtension;  // without the dot; added to a typed name that has none
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Each returns nothing when the user cancels.
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent,
                                                    const FileRequest& request) = 0;
    // An open chooser that also takes the name of a file that does not exist
    // yet, and never asks before an existing file is chosen for overwriting.
    virtual std::optional<QString> chooseFileToOpenOrCreate(QWidget* parent,
                                                            const FileRequest& request) = 0;
    virtual std::optional<QStringList> chooseFilesToOpen(QWidget* parent,
                                                         const FileRequest& request) = 0;
    // Asks before an existing file is chosen for overwriting.
    virtual std::optional<QString> chooseFileToSave(QWidget* parent,
                                                    const FileRequest& request) = 0;
};

// The desktop's file dialogs, starting in the current directory.
class DesktopFileChooser : public FileChooser {
public:
    std::optional<QString> chooseFileToOpen(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFileToOpenOrCreate(QWidget* parent,
                                                    const FileRequest& request) override;
    std::optional<QStringList> chooseFilesToOpen(QWidget* parent,
                                                 const FileRequest& request) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const FileRequest& request) override;
};

// "Corvane Files (*.kwx)|*.kwx|All Files (*.*)|*.*||" as Qt name filters:
// {"Corvane Files (*.kwx)", "All Files (*)"}. The patterns of each pair replace
// the parenthesised part of its description ("*.*" means every file, also one
// without a dot); a description without patterns is dropped.
QStringList nameFiltersFrom(const QString& filter);

}  // namespace kwx::app
