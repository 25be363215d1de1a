// kwxutil-cli subset: the first N MB or a time range of a KWX file.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/sync_option.h"
#include "formats/text_format.h"
#include "operations/save_subset.h"

#include <memory>

namespace kwx::cli {

void addSubsetCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "subset", "Save the first N MB or a time range of a KWX file into a new KWX file");
    auto params = std::make_shared<SaveSubsetParams>();

    addInputPath(*command, "SRC", params->sourcePath, "Source KWX file", EmptyInput::GoesToTheRun);
    command->add_option("-o,--output", params->destinationPath, "Destination KWX file")
        ->required();
    auto* firstMb = command->add_option("--first-mb", params->sizeLimitMb,
                                        "Save the first N MB (1 MB = 1048576 bytes)");
    auto* to = command->add_option("--to", params->rangeEndSeconds,
                                   "End of the time range in seconds (time-range mode)");
    auto* from = command->add_option("--from", params->rangeStartSeconds,
                                     formatText("Start of the time range in seconds (default %g)",
                                                SaveSubsetParams{}.rangeStartSeconds));
    auto* zero = command->add_flag("--zero-timestamps", params->shiftTimestamps,
                                   "Subtract the range start from every written timestamp");
    firstMb->excludes(to)->excludes(from)->excludes(zero);
    from->needs(to);
    zero->needs(to);

    addSyncOption(*command, params->sync);

    command->callback([&action, params, firstMb, to] {
        if (firstMb->count() == 0 && to->count() == 0) {
            throw CLI::RequiredError("--first-mb or --to");
        }
        params->mode = firstMb->count() > 0 ? SubsetMode::FirstMegabytes : SubsetMode::TimeRange;
        action = [params] {
            CliHost host;
            return exitStatus(SaveSubset(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
