// kwxutil-cli ddt-split-channels: one DDT file per channel.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "operations/ddt_output_names.h"
#include "operations/split_ddt_by_channel.h"

#include <memory>
#include <string>

namespace kwx::cli {

void addDdtSplitChannelsCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "ddt-split-channels", "Split a DDT file into one DDT file per channel (<base>_ch001.ddt, ...)");
    auto params = std::make_shared<SplitDdtByChannelParams>();
    command->add_option("SRC", params->inputPath, "DDT file to split")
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
            base->count() == 0 ? namesFromInput(params->inputPath.string()).baseOutputName
                               : *typedBase);
        action = [params] {
            CliHost host;
            return exitStatus(SplitDdtByChannel(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
