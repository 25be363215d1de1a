// kwxutil-cli: every function of KwxUtil as a scriptable subcommand.

#include "cli/commands.h"
#include "cli/subcommand_suggestion.h"
#include "cli/terminal.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    kwx::cli::prepareStandardStreams();
    CLI::App app{"KwxUtil command-line tools for KWX recordings and DDT files", "kwxutil-cli"};
    // One grammar on every system: built for Windows, the parser would take an
    // argument starting with "/" (a path such as /data/rec.kwx) for an option.
    // Set before the subcommands are added, which inherit it.
    app.allow_windows_style_options(false);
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
        // The parser takes the arguments without the program name, last first.
        std::vector<std::string> arguments = kwx::cli::utf8Arguments(argc, argv);
        arguments.erase(arguments.begin());
        if (!arguments.empty()) {
            std::vector<std::string> names;
            for (const CLI::App* command :
                 app.get_subcommands([](const CLI::App*) { return true; })) {
                names.push_back(command->get_name());
            }
            if (const auto unknown = kwx::cli::unknownSubcommandMessage(arguments[0], names)) {
                std::fprintf(stderr, "%s\n", unknown->c_str());
                return 2;
            }
        }
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;  // help and version exit 0; every usage error exits 2
    }
    return action ? action() : 2;
}
