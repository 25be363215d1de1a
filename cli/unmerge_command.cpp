// kwxutil-cli unmerge: a merged recording back into the files it was merged from.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "operations/ddt_output_names.h"
#include "operations/unmerge_files.h"

#include <memory>

namespace kwx::cli {

void addUnmergeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "unmerge",
        "Split a KWX file merged with markers back into one KWX file per merged file "
        "(<base>_001.kwx, ...), each on its own clock");
    auto params = std::make_shared<UnmergeFilesParams>();
    command->add_option("MERGED", params->inputPath, "KWX file written by merge with markers")
        ->required()
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? "empty path" : ""; },
                               "PATH"));
    auto typedBase = std::make_shared<std::string>();
    auto* base = command->add_option(
        "--base", *typedBase,
        "Base output name (default: the input's folder and name without its extension; "
        "an empty name means the input path followed by 0)");

    command->callback([&action, params, typedBase, base] {
        params->baseOutputName = typedBaseName(
            base->count() == 0 ? namesFromInput(params->inputPath).baseOutputName : *typedBase);
        action = [params] {
            CliHost host;
            return exitStatus(UnmergeFiles(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
