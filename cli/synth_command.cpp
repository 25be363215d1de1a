// kwxutil-cli synth: writes a synthetic recording (or DDT file) for demos, tests
// and benchmarks.

#include "cli/commands.h"
#include "operations/ddt_info.h"
#include "synth/synth_ddt.h"
#include "synth/synth_recording.h"

#include <cstdio>
#include <memory>

namespace kwx::cli {

void addSynthCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "synth",
        "Write a synthetic KWX recording, or a DDT file when OUT ends in .ddt or --ddt is given");
    // Both parameter sets are filled by one parse, since the output kind is known only once OUT
    // and --ddt have been read. Shared ownership keeps them alive until the action runs.
    auto params = std::make_shared<SynthRecordingParams>();
    auto ddt = std::make_shared<SynthDdtParams>();
    auto ddtWanted = std::make_shared<bool>(false);
    command->add_option("OUT", params->outputPath, "Output file (.kwx or .ddt)")->required();
    command->add_flag("--ddt", *ddtWanted, "Write a DDT file whatever OUT ends in");
    // This and --frequency go straight into the DDT parameters, so they have no effect on a KWX
    // recording. Range includes both of its ends: 1 and 4096 are accepted.
    command->add_option("--channels", ddt->channels, "DDT only: number of channels")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    command->add_option("--frequency", ddt->frequency, "DDT only: sampling frequency (Hz)")
        ->capture_default_str()
        ->check(CLI::Range(0.001, 1e7));
    // Unlike its neighbours, this option does not show its default in the help.
    auto* mb = command->add_option("--mb", params->sizeMb, "Size of the recording in MB")
                   ->check(CLI::Range(0.0, 1e7));
    // Size and length are two ways to say how much to write, so giving both is a usage error.
    command->add_option("--seconds", params->seconds, "Length of the recording in seconds")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e7))
        ->excludes(mb);
    // Zero is allowed here, as for the event and continuous channels, and asks for none of that
    // kind.
    command
        ->add_option("--spike-channels", params->spikeChannels,
                     "Spike channels (1..N), each with --units units")
        ->capture_default_str()
        ->check(CLI::Range(0, 128));
    // The count is per channel: 4 spike channels with 3 units each make 12 units.
    command->add_option("--units", params->unitsPerChannel, "Units per spike channel")
        ->capture_default_str()
        ->check(CLI::Range(1, 5));
    command
        ->add_option("--event-channels", params->eventChannels,
                     "Event channels, each with events at --event-rate")
        ->capture_default_str()
        ->check(CLI::Range(0, 511));
    command->add_option("--slow-channels", params->slowChannels, "Continuous channels")
        ->capture_default_str()
        ->check(CLI::Range(0, 128));
    command->add_option("--points", params->pointsPerWaveform, "Samples per spike waveform")
        ->capture_default_str()
        ->check(CLI::Range(1, 512));
    // The lower bound keeps the rate well above zero; the two sampling frequencies likewise cannot
    // be zero.
    command->add_option("--tick-rate", params->tickRate, "Timestamp ticks per second")
        ->capture_default_str()
        ->check(CLI::Range(10, 1000000000));
    command->add_option("--slow-frequency", params->slowFrequency, "Continuous sampling rate (Hz)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    command->add_option("--spike-rate", params->spikeRateHz, "Spikes per second per channel")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1000.0));
    command->add_option("--event-rate", params->eventRateHz, "Events per second per channel")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1000.0));
    // No range is checked: a seed is accepted if it parses as the field's type.
    command
        ->add_option("--seed", params->seed,
                     "Seed of the random numbers: the same seed gives the same file")
        ->capture_default_str();

    // Parsing only stores the action, so nothing is written if the command line turns out to be
    // wrong.
    command->callback([&action, params, ddt, ddtWanted] {
        action = [params, ddt, ddtWanted] {
            std::string error;
            // The flag wins over the name: "out.kwx --ddt" writes DDT data into out.kwx.
            if (*ddtWanted || hasDdtExtension(params->outputPath)) {
                // The options common to both kinds were parsed into `params` only. Without these
                // copies the DDT writer would see its own defaults; a new shared option needs a
                // line here too. The spike, event and continuous settings are not passed on.
                ddt->outputPath = params->outputPath;
                ddt->sizeMb = params->sizeMb;
                ddt->seconds = params->seconds;
                ddt->seed = params->seed;
                error = writeSynthDdt(*ddt);
            } else {
                error = writeSynthRecording(*params);
            }
            // Both writers report failure as a text and success as an empty one, so one check
            // serves either branch.
            if (error.empty()) return 0;
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        };
    });
}

}  // namespace kwx::cli
