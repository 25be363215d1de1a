// kwxutil-cli ddt-split-channels: one DDT file per channel.

#include "cli/base_option.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "faces/ddt_input_facts.h"
#include "operations/ddt_output_names.h"
#include "operations/split_ddt_by_channel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kwx::cli {

// The parse callback settles the base name, and the action it sets does the splitting.
void addDdtSplitChannelsCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "ddt-split-channels",
        "Split a DDT file into one DDT file per channel (<base>_ch001.ddt, ...)");
    auto params = std::make_shared<SplitDdtByChannelParams>();
    addInputPath(*command, "SRC", params->inputPath, "DDT file to split",
                 EmptyInput::IsAUsageError);
    const BaseOption base(*command);

    addSyncOption(*command, params->sync);

    // base is captured by value; the copy shares its text with the original, so it sees what was
    // parsed.
    command->callback([&action, params, base] {
        // Resolved only now because the default base is derived from SRC, which has no value until
        // parsing is done.
        params->baseOutputName = base.forInput(params->inputPath);
        action = [params] {
            CliHost host;
            return finishRun(SplitDdtByChannel(*params).run(host), [&] {
                // The report needs the channel count and duration, so it reads them from the input
                // itself.
                const DdtInput input = readDdtInput(params->inputPath);
                // The stored base is optional; this call turns it into the actual name from which
                // the output names are formed.
                const std::string base = baseNameForRun(params->inputPath, params->baseOutputName);
                std::vector<std::string> outputs;
                // Channels count from 1: an input with three channels gives the names for 1, 2 and
                // 3, and a count of 0 gives an empty list.
                for (int32_t c = 1; c <= input.channels; ++c) {
                    outputs.push_back(channelDdtName(base, c));
                }
                return ddtCancelReport(outputs, true, input.seconds);
            });
        };
    });
}

}  // namespace kwx::cli
