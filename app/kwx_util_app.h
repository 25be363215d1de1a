#pragma once
// Start-up of the desktop program, in this order:
//  1. select the settings of the company "Corvane" and this program;
//  2. read the data path (section "Data", key "Path"; missing reads as empty);
//  3. when it is empty: the data path becomes the executable's folder, which
//     also becomes the current directory (a stored path leaves it alone);
//  4. parse the command line;
//  5. when it asked for the batch: run it and end; nothing is stored;
//  6. otherwise run the main window until it closes, then store the data path.

#include "app/data_path.h"
#include "app/data_path_settings.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kwx::app {

class MessageSink;

class CKwxUtilApp {
public:
    // Shows the main window and returns when it has been closed; false when
    // it could not be shown at all (nothing is stored then).
    using MainWindowRunner = std::function<bool(DataPath& dataPath)>;

    CKwxUtilApp(QString executablePath, DataPathSettings settings, MessageSink& messages,
                MainWindowRunner runMainWindow);

    // Runs the program for the arguments after its name; returns the exit status.
    int run(const std::vector<std::string>& arguments);

    const DataPath& dataPath() const { return dataPath_; }

private:
    QString executablePath_;
    DataPathSettings settings_;
    MessageSink& messages_;
    MainWindowRunner runMainWindow_;
    DataPath dataPath_;
};

}  // namespace kwx::app
