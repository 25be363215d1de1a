// kwxutil-cli ddt-split-time: DDT files of a chosen number of seconds each.

#include "cli/argument_checks.h"
#include "cli/base_option.h"
#include "cli/cancel_report.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/ddt_input_facts.h"
#include "cli/input_path.h"
#include "cli/sync_option.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "operations/ddt_info.h"
#include "operations/ddt_output_names.h"
#include "operations/split_ddt_by_time.h"
#include "operations/split_time_seconds.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwx::cli {
namespace {

constexpr const char* kZeroSeconds =
    "Please enter a non-zero number for the number of seconds per file";

// The seconds per file the run gets, after the seconds rule against the file's
// total length (kept as a float, as in the dialog).
std::optional<float> secondsForRun(const std::string& inputPath, double entered, CliHost& host) {
    if (!acceptsAsDdtSource(inputPath, host)) return std::nullopt;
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

// Zero keeps the dialog's words for it; a negative or non-finite length is
// refused like any other value that means nothing.
ArgumentProblem checkSeconds(double seconds) {
    if (seconds == 0) return std::string("--seconds 0: ") + kZeroSeconds;
    return positiveAmount("--seconds", seconds, "the length of each file");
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
            if (const int refused = refuseArguments(checkSeconds(*seconds))) return refused;
            CliHost host;
            const std::optional<float> runSeconds =
                secondsForRun(params->inputPath, *seconds, host);
            if (!runSeconds) return 1;
            params->secondsPerFile = *runSeconds;
            return finishRun(SplitDdtByTime(*params).run(host), [&] {
                const DdtInput input = readDdtInput(params->inputPath);
                const std::string base = baseNameForRun(params->inputPath, params->baseOutputName);
                // At most one file per interval, and never more than there are seconds.
                const double files = std::min(input.seconds / params->secondsPerFile + 1, 100000.0);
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
