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

    // The options of a subcommand are built only when it is the one named:
    // building every table took more than a third of the start-up of a run.
    // Help, a version request or a word that names no subcommand gets them all.
    struct Subcommand {
        const char* name;
        void (*add)(CLI::App&, kwx::cli::CommandAction&);
    };
    static constexpr Subcommand kSubcommands[] = {
        {"subset", kwx::cli::addSubsetCommand},
        {"info", kwx::cli::addInfoCommand},
        {"synth", kwx::cli::addSynthCommand},
        {"channel-files", kwx::cli::addChannelFilesCommand},
        {"merge", kwx::cli::addMergeCommand},
        {"unmerge", kwx::cli::addUnmergeCommand},
        {"channel-subset", kwx::cli::addChannelSubsetCommand},
        {"extract-ddt", kwx::cli::addExtractDdtCommand},
        {"ddt-split-channels", kwx::cli::addDdtSplitChannelsCommand},
        {"ddt-split-time", kwx::cli::addDdtSplitTimeCommand},
    };

    kwx::cli::CommandAction action;
    try {
        // The parser takes the arguments without the program name, last first.
        std::vector<std::string> arguments = kwx::cli::utf8Arguments(argc, argv);
        arguments.erase(arguments.begin());
        const auto named = std::find_if(
            std::begin(kSubcommands), std::end(kSubcommands),
            [&](const Subcommand& c) { return !arguments.empty() && arguments[0] == c.name; });
        if (named != std::end(kSubcommands)) {
            named->add(app, action);
        } else {
            std::vector<std::string> names;
            for (const Subcommand& c : kSubcommands) {
                c.add(app, action);
                names.emplace_back(c.name);
            }
            if (!arguments.empty()) {
                if (const auto unknown = kwx::cli::unknownSubcommandMessage(arguments[0], names)) {
                    std::fprintf(stderr, "%s\n", unknown->c_str());
                    return 2;
                }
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
