// kwxutil-cli unmerge: a merged recording back into the files it was merged from.

#include "cli/base_option.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "operations/ddt_output_names.h"
#include "operations/unmerge_files.h"

#include <memory>
#include <string>
#include <vector>

namespace kwx::cli {

void addUnmergeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "unmerge",
        "Split a KWX file merged with markers back into one KWX file per merged file "
        "(<base>_001.kwx, ...), each on its own clock");
    // Shared so that the parser, the callback and the action work on the same object after this
    // function has returned.
    auto params = std::make_shared<UnmergeFilesParams>();
    addInputPath(*command, "MERGED", params->inputPath, "KWX file written by merge with markers",
                 EmptyInput::IsAUsageError);
    const BaseOption base(*command);

    addSyncOption(*command, params->sync);

    // `base` is captured by copy because the local object is gone by the time parsing runs this.
    command->callback([&action, params, base] {
        // Done here and not earlier because the input path is known only after parsing; an empty
        // one has already been refused.
        params->baseOutputName = base.forInput(params->inputPath);
        action = [params] {
            CliHost host;
            // Called only after a cancelled run, when the output names are worked out again from
            // the same parameters.
            return finishRun(UnmergeFiles(*params).run(host), [&] {
                // Each session is written whole or not at all; numbers run from 001.
                const std::string base = baseNameForRun(params->inputPath, params->baseOutputName);
                std::vector<std::string> outputs;
                // The number of sessions is not known here, so the list covers every number from 1
                // to 999.
                for (int n = 1; n <= 999; ++n) outputs.push_back(UnmergeFiles::outputName(base, n));
                return filesCancelReport(outputs, ", each a whole merged file");
            });
        };
    });
}

}  // namespace kwx::cli
