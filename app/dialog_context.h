#pragma once
// What every dialog of the program is given: where its messages go, how it
// asks for files, the help page, and the data path it may move.

namespace kwx::app {

class DataPath;
class FileChooser;
class HelpLauncher;
class MessageSink;

struct DialogContext {
    MessageSink& messages;
    FileChooser& files;
    const HelpLauncher& help;
    DataPath& dataPath;
};

}  // namespace kwx::app
