// kwxutil-cli ddt-split-time: DDT files of a chosen number of seconds each.

#include "cli/base_option.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/sync_option.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "operations/split_ddt_by_time.h"
#include "operations/split_time_seconds.h"

#include <memory>
#include <optional>
#include <string>

namespace kwx::cli {
namespace {

// The seconds per file the run gets, after the seconds rule against the file's
// total length (kept as a float, as in the dialog).
std::optional<float> secondsForRun(const std::string& inputPath, double entered, CliHost& host) {
    FileReader file;
    DdtHeaderRead read;
    try {
        read = readDdtHeader(file, inputPath);
    } catch (const FileError& error) {
        read.message = error.what();
    }
    if (!read.ok()) {
        host.error(read.message);
        return std::nullopt;
    }
    const SecondsPerFile seconds =
        applySecondsRule(entered, totalLengthField(read.header, read.length));
    if (seconds.reset) host.notice(kSecondsAboveTotal);  // the run goes on with the whole file
    return seconds.forRun;
}

}  // namespace

void addDdtSplitTimeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "ddt-split-time", "Split a DDT file into files of S seconds each (<base>_001.ddt, ...)");
    auto params = std::make_shared<SplitDdtByTimeParams>();
    auto seconds = std::make_shared<double>(0.0);
    addInputPath(*command, "SRC", params->inputPath, "DDT file to split",
                 EmptyInput::IsAUsageError);
    command->add_option("--seconds", *seconds, "Seconds of data in each output file")->required();
    const BaseOption base(*command);

    addSyncOption(*command, params->sync);

    command->callback([&action, params, seconds, base] {
        params->baseOutputName = base.forInput(params->inputPath);
        action = [params, seconds] {
            CliHost host;
            const std::optional<float> runSeconds =
                secondsForRun(params->inputPath, *seconds, host);
            if (!runSeconds) return 1;
            params->secondsPerFile = *runSeconds;
            return exitStatus(SplitDdtByTime(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
