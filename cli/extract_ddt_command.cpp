// kwxutil-cli extract-ddt: the enabled continuous channels of a KWX recording
// into one DDT file, optionally with a copy of the recording without them.

#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "faces/source_facts.h"
#include "operations/extract_cont_to_ddt.h"

#include <memory>
#include <string>

namespace kwx::cli {

// The optional second output is decided in the parse callback; the action then works from the
// parameters alone.
void addExtractDdtCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "extract-ddt", "Extract the enabled continuous channels of a KWX file into a DDT file");
    auto params = std::make_shared<ExtractContToDdtParams>();
    auto strippedPath = std::make_shared<std::string>();
    addInputPath(*command, "SRC", params->inputPath, "Source KWX file", EmptyInput::GoesToTheRun);
    command->add_option("-o,--output", params->ddtOutputPath, "DDT file to write")->required();
    // The pointer is kept because only the option's count tells whether it was given; strippedPath
    // is an empty string in the absence of the option.
    auto* stripped =
        command->add_option("--stripped", *strippedPath,
                            "Also write a copy of the KWX file without its continuous data");

    addSyncOption(*command, params->sync);

    command->callback([&action, params, strippedPath, stripped] {
        // Without --stripped the parameter is left as constructed, so no path, not even an empty
        // one, is assigned to it.
        if (stripped->count() > 0) params->strippedOutputPath = *strippedPath;
        action = [params] {
            CliHost host;
            // The second argument is a callable, so the source facts are read only if finishRun
            // asks for the report.
            return finishRun(ExtractContToDdt(*params).run(host), [&] {
                // Both the facts and the duration inside them can be absent. The test checks them
                // in that order before dereferencing, and 0.0 stands in when either is lacking.
                const auto source = readKwxSourceFacts(params->inputPath);
                return ddtCancelReport({params->ddtOutputPath}, true,
                                       source && source->seconds ? *source->seconds : 0.0);
            });
        };
    });
}

}  // namespace kwx::cli
