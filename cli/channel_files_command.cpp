// kwxutil-cli channel-files: a header file and one waveform file per spike channel.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "operations/channel_files.h"
#include "operations/header_file_name.h"

#include <memory>
#include <string>

namespace kwx::cli {

// Works in two stages: the parse callback turns the typed values into run parameters and sets
// action, and the run itself starts only when action is called.
void addChannelFilesCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "channel-files",
        "Make a header file (.kwx0) and one waveform file per spike channel (.kwx001 ...)");
    auto params = std::make_shared<ChannelFilesParams>();
    // The paths are taken as typed and become the parameters' paths at the end.
    struct Typed {
        std::string input;
        std::string header;
        bool noPca = false;
    };
    // CLI11 keeps references to these fields and fills them after this function has returned, so
    // shared pointers held by the callback keep them alive.
    auto typed = std::make_shared<Typed>();

    addInputPath(*command, "SRC", typed->input, "Source KWX file", EmptyInput::GoesToTheRun);
    command->add_option("--header", typed->header,
                        "Header file (default: SRC followed by 0; its extension becomes .kwx0)");
    command->add_flag("--no-pca", typed->noPca, "Do not calculate PCA vectors");
    command
        ->add_option("--pca-limit", params->pcaWaveformLimit,
                     "Use at most about N waveforms per channel for the PCA (0 or less: all)")
        ->capture_default_str();

    addSyncOption(*command, params->sync);

    // Runs when the options have been parsed, so the copied paths and the inverted --no-pca flag
    // are final here.
    command->callback([&action, params, typed] {
        params->inputPath = typed->input;
        params->headerPath = typed->header;
        params->pcaEnabled = !typed->noPca;
        // Holds params by shared pointer, so the run sees everything the callback stored.
        action = [params] {
            CliHost host;  // Ctrl-C stops the second pass
            // The report is passed as a callable, so its output names are worked out only if
            // finishRun calls it. The host lives until finishRun returns and still catches Ctrl-C
            // while the report is built.
            return finishRun(ChannelFiles(*params).run(host), [&] {
                return filesCancelReport(
                    channelFilesOutputNames(*params),
                    "; the channel files hold the waveforms read so far, without their "
                    "waveform lists");
            });
        };
    });
}

}  // namespace kwx::cli
