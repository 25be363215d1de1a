// kwxutil-cli channel-files: a header file and one waveform file per spike channel.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "operations/channel_files.h"

#include <memory>

namespace kwx::cli {

void addChannelFilesCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "channel-files",
        "Make a header file (.kwx0) and one waveform file per spike channel (.kwx001 ...)");
    auto params = std::make_shared<ChannelFilesParams>();

    command->add_option("SRC", params->inputPath, "Source KWX file")->required();
    command->add_option("--header", params->headerPath,
                        "Header file (default: SRC followed by 0; its extension becomes .kwx0)");
    auto noPcaFlag = std::make_shared<bool>(false);
    command->add_flag("--no-pca", *noPcaFlag, "Do not calculate PCA vectors");
    command->add_option("--pca-limit", params->pcaWaveformLimit,
                        "Use at most about N waveforms per channel for the PCA (0 or less: all)")
        ->capture_default_str();

    command->callback([&action, params, noPcaFlag] {
        params->pcaEnabled = !*noPcaFlag;
        action = [params] {
            CliHost host;  // Ctrl-C stops the second pass
            return exitStatus(ChannelFiles(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
