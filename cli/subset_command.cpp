// kwxutil-cli subset: the first N MB or a time range of a KWX file.

#include "cli/argument_refusal.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "faces/run_argument_checks.h"
#include "formats/text_format.h"
#include "operations/save_subset.h"

#include <limits>
#include <memory>

namespace kwx::cli {

void addSubsetCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "subset", "Save the first N MB or a time range of a KWX file into a new KWX file");
    // Held by the callback and the action as well, so the fields bound to options below stay valid
    // after this function returns.
    auto params = std::make_shared<SaveSubsetParams>();

    addInputPath(*command, "SRC", params->sourcePath, "Source KWX file", EmptyInput::GoesToTheRun);
    command->add_option("-o,--output", params->destinationPath, "Destination KWX file")->required();
    auto* firstMb = command->add_option("--first-mb", params->sizeLimitMb,
                                        "Save the first N MB (1 MB = 1048576 bytes; more than 0)");
    auto* to = command->add_option(
        "--to", params->rangeEndSeconds,
        "End of the time range in seconds (time-range mode; default: the end of the file)");
    // The default shown in the help is read from a fresh parameter object, so it follows the
    // struct if that changes.
    auto* from = command->add_option("--from", params->rangeStartSeconds,
                                     formatText("Start of the time range in seconds (default %g)",
                                                SaveSubsetParams{}.rangeStartSeconds));
    auto* zero = command->add_flag("--zero-timestamps", params->shiftTimestamps,
                                   "Subtract the range start from every written timestamp");
    // The size limit and the time range are separate modes, so mixing their options is a usage
    // error.
    firstMb->excludes(to)->excludes(from)->excludes(zero);

    addSyncOption(*command, params->sync);

    command->callback([&action, params, firstMb, from, to] {
        // --zero-timestamps alone does not choose a mode and ends here too. Throwing inside the
        // callback reaches main's ParseError handler, which exits with 2.
        if (firstMb->count() == 0 && to->count() == 0 && from->count() == 0) {
            throw CLI::RequiredError("--first-mb, --from or --to");
        }
        // Counts tell whether an option was typed; the value alone could just as well be the
        // default.
        params->mode = firstMb->count() > 0 ? SubsetMode::FirstMegabytes : SubsetMode::TimeRange;
        const bool toGiven = to->count() > 0;
        // --from alone: every block from the start to the end of the file.
        if (params->mode == SubsetMode::TimeRange && !toGiven) {
            // The largest double stands for "no end" and is still a finite number, which infinity
            // is not.
            params->rangeEndSeconds = std::numeric_limits<double>::max();
        }
        // `toGiven` travels along because rangeEndSeconds may now hold the substitute instead of a
        // typed value.
        action = [params, toGiven] {
            // A nonzero status means the arguments were refused, and the run ends before a host is
            // created or the subset operation starts.
            if (const int refused = refuseArguments(checkSubsetArguments(*params, toGiven))) {
                return refused;
            }
            CliHost host;
            return finishRun(SaveSubset(*params).run(host), [&] {
                return kwxCancelReport(params->destinationPath, params->sourcePath);
            });
        };
    });
}

}  // namespace kwx::cli
