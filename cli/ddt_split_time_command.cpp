// kwxutil-cli ddt-split-time: DDT files of a chosen number of seconds each.

#include "cli/base_option.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/sync_option.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "operations/split_time_seconds.h"

#include <optional>
#include "operations/split_ddt_by_time.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace kwx::cli {
namespace {

constexpr const char* kGreaterThanTotal =
    "Can't have a value greater than the total length of the file. Resetting";

// The seconds per file the run gets: the value given, or, when it is above the
// file's total length, that length (after the message the dialog shows). The
// total is kept as a float, as in the dialog; it is rounded up so that the
// single file it gives holds every frame.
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
    const float total = totalLengthField(read.header, read.length);
    if (entered > static_cast<double>(total)) {
        host.notice(kGreaterThanTotal);  // the run goes on with the whole file
        return total > 0 ? std::nextafter(total, std::numeric_limits<float>::infinity()) : total;
    }
    return toFloatField(entered);
}

}  // namespace

void addDdtSplitTimeCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "ddt-split-time", "Split a DDT file into files of S seconds each (<base>_001.ddt, ...)");
    auto params = std::make_shared<SplitDdtByTimeParams>();
    auto seconds = std::make_shared<double>(0.0);
    command->add_option("SRC", params->inputPath, "DDT file to split")
        ->required()
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? "empty path" : ""; },
                               "PATH"));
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
