// kwxutil-cli: every function of KwxUtil as a scriptable subcommand.

#include "cli/commands.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"KwxUtil command-line tools for KWX recordings and DDT files", "kwxutil-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kwxutil-cli 1.0.0");

    kwx::cli::CommandAction action;
    kwx::cli::addSubsetCommand(app, action);
    kwx::cli::addInfoCommand(app, action);
    kwx::cli::addSynthCommand(app, action);
    kwx::cli::addChannelFilesCommand(app, action);
    kwx::cli::addMergeCommand(app, action);
    kwx::cli::addUnmergeCommand(app, action);
    kwx::cli::addChannelSubsetCommand(app, action);
    kwx::cli::addExtractDdtCommand(app, action);
    kwx::cli::addDdtSplitChannelsCommand(app, action);
    kwx::cli::addDdtSplitTimeCommand(app, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;  // help and version exit 0; every usage error exits 2
    }
    return action ? action() : 2;
}
