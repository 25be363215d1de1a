// kwxutil-cli merge: several KWX files into one, one after the other on a
// common time axis.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "operations/merge_file_list.h"
#include "operations/merge_files.h"

#include <memory>

namespace kwx::cli {

void addMergeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "merge", "Merge KWX files recorded with the same settings into one KWX file");
    // Shared ownership keeps these alive after this function returns: the parser writes into them
    // later, and the stored action reads them later still.
    auto params = std::make_shared<MergeFilesParams>();
    auto noMarkers = std::make_shared<bool>(false);
    auto sort = std::make_shared<bool>(false);

    command->add_option("IN", params->inputPaths, "Input KWX files, in merge order")->required();
    command->add_option("-o,--output", params->outputPath, "Merged KWX file")->required();
    command
        ->add_option("--gap", params->gapSeconds,
                     "Seconds between the largest timestamp of one file and the start of "
                     "the next (0 or more)")
        ->capture_default_str();
    command->add_flag("--no-markers", *noMarkers,
                      "Do not add the 'FileStart' and 'FileStop' event channels and events");
    command->add_flag("--sort", *sort,
                      "Merge in order of creation time (birth time where the file system "
                      "records it, else last-write time); equal times keep the given order");

    addSyncOption(*command, params->sync);

    // Runs during parsing and only stores the work; main calls the action once parsing has
    // succeeded. `action` is held by reference, so it must outlive the parse.
    command->callback([&action, params, noMarkers, sort] {
        params->addFileMarkers = !*noMarkers;
        action = [params, sort] {
            // Sorting waits for the run because it has to examine the files, which parsing alone
            // should not do.
            if (*sort) {
                MergeFileList list = buildMergeFileList(params->inputPaths, true);
                // A file the sort could not examine still goes in, last, so the
                // merge names it instead of silently leaving it out.
                params->inputPaths = list.paths();
                // If c, x and a are given, x cannot be examined and a is older than c, the merge
                // order becomes a, c, x.
                params->inputPaths.insert(params->inputPaths.end(), list.leftOut.begin(),
                                          list.leftOut.end());
            }
            CliHost host;
            // The report is built only after a cancelled run. It reads the paths after any
            // sorting, so front() is the first file merged, not necessarily the first one typed;
            // IN being required means parsing supplied at least one.
            return finishRun(MergeFiles(*params).run(host), [&] {
                return kwxCancelReport(params->outputPath, params->inputPaths.front());
            });
        };
    });
}

}  // namespace kwx::cli
