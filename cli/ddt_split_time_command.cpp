// kwxutil-cli ddt-split-time: DDT files of a chosen number of seconds each.

#include "cli/argument_refusal.h"
#include "cli/base_option.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "faces/ddt_input_facts.h"
#include "faces/run_argument_checks.h"
#include "operations/ddt_output_names.h"
#include "operations/split_ddt_by_time.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwx::cli {

// The length of each piece passes through two steps inside the action, a check of the typed number
// and then a conversion that depends on the input, before it becomes a run parameter.
void addDdtSplitTimeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "ddt-split-time", "Split a DDT file into files of S seconds each (<base>_001.ddt, ...)");
    auto params = std::make_shared<SplitDdtByTimeParams>();
    // Held as a double apart from the parameters, whose value comes from splitSecondsForRun as a
    // float.
    auto seconds = std::make_shared<double>(0.0);
    addInputPath(*command, "SRC", params->inputPath, "DDT file to split",
                 EmptyInput::IsAUsageError);
    command->add_option("--seconds", *seconds, "Seconds of data in each output file")->required();
    const BaseOption base(*command);

    addSyncOption(*command, params->sync);

    command->callback([&action, params, seconds, base] {
        params->baseOutputName = base.forInput(params->inputPath);
        action = [params, seconds] {
            // A refused number ends the action here with a usage status, before the host is
            // created.
            if (const int refused = refuseArguments(checkSplitSeconds(*seconds))) return refused;
            CliHost host;
            // Takes the host as well, so it has to come after the host's construction. An empty
            // result means there is no length to run with, and the action ends with 1 instead of
            // the usage status 2.
            const std::optional<float> runSeconds =
                splitSecondsForRun(params->inputPath, *seconds, host);
            if (!runSeconds) return 1;
            // Must be set before the run starts; the cancel report below divides by it too.
            params->secondsPerFile = *runSeconds;
            return finishRun(SplitDdtByTime(*params).run(host), [&] {
                const DdtInput input = readDdtInput(params->inputPath);
                const std::string base = baseNameForRun(params->inputPath, params->baseOutputName);
                // At most one file per interval, and never more than there are seconds.
                const double files = std::min(input.seconds / params->secondsPerFile + 1, 100000.0);
                // The count is an upper bound: 10 s in pieces of 4 s gives 10 / 4 + 1 = 3.5, cut
                // to 3 names, and 8 s also gives 3. The cap of 100000 keeps the list bounded when
                // the pieces are very short.
                std::vector<std::string> outputs;
                for (int64_t n = 1; n <= static_cast<int64_t>(files); ++n) {
                    outputs.push_back(intervalDdtName(base, n));
                }
                return ddtCancelReport(outputs, false, input.seconds);
            });
        };
    });
}

}  // namespace kwx::cli
