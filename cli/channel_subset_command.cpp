// kwxutil-cli channel-subset: chosen spike channels, every event and
// (optionally) the continuous channels of a stretch of a KWX file.

#include "app/model/channel_subset_field_bounds.h"
#include "cli/argument_refusal.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/run_finish.h"
#include "cli/sync_option.h"
#include "faces/cancel_report.h"
#include "faces/channel_arguments.h"
#include "faces/run_argument_checks.h"
#include "formats/text_format.h"
#include "operations/channel_subset.h"

#include <memory>
#include <string>

namespace kwx::cli {
namespace {

using Bounds = ChannelSubsetFieldBounds;

}  // namespace

// Several run choices depend on which options were present rather than on their values, so the
// option pointers are kept and their counts read in the callback. Value checks happen in two
// places: text that must be parsed is checked in the callback, the finished parameters at the
// start of the action.
void addChannelSubsetCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "channel-subset",
        "Save chosen spike channels, all events and the continuous channels of a stretch of "
        "a KWX file into a new KWX file");
    auto params = std::make_shared<ChannelSubsetParams>();
    // Without --channels or --channel-list every spike channel the range allows is kept.
    params->fromChannel = Bounds::kLowestChannel;
    params->toChannel = Bounds::kHighestChannel;
    auto noAnalog = std::make_shared<bool>(false);

    addInputPath(*command, "SRC", params->inputPath, "Source KWX file", EmptyInput::GoesToTheRun);
    command->add_option("-o,--output", params->outputPath, "Output KWX file")->required();

    // The range is bound as text because one option value has to yield two numbers; the callback
    // splits it.
    auto channelsText = std::make_shared<std::string>();
    auto* channels = command->add_option(
        "--channels", *channelsText,
        "Keep the spike channels from A to B (1..128, A not above B; default all, 1-128)");
    auto listText = std::make_shared<std::string>();
    auto* list = command->add_option("--channel-list", *listText,
                                     "Keep the listed spike channels (1..128): numbers and "
                                     "ranges separated by commas or spaces, e.g. \"1-4,7\"");
    // With this exclusion at most one of the two counts can be above zero, so the callback never
    // has to rank a range against a list.
    channels->excludes(list);

    // CLI11 applies this inclusive range while parsing. The help text below is built from the same
    // two constants, so the limits shown and the limits enforced change together.
    const auto eventChannel = CLI::Range(Bounds::kLowestEventChannel, Bounds::kHighestEventChannel);
    const std::string eventChannels =
        formatText("(%d..%d)", Bounds::kLowestEventChannel, Bounds::kHighestEventChannel);
    // The default shown comes from a freshly built parameter set and so follows the struct's own
    // initial value.
    auto* start = command->add_option("--start", params->startSeconds,
                                      formatText("Start at this time in seconds (default %g)",
                                                 ChannelSubsetParams{}.startSeconds));
    auto* startEvent =
        command
            ->add_option("--start-event", params->startEventChannel,
                         "Start at the first event on this event channel " + eventChannels)
            ->check(eventChannel);
    start->excludes(startEvent);
    auto* end = command->add_option("--end", params->endSeconds,
                                    "End at this time in seconds (default: the end of the file)");
    auto* endEvent =
        command
            ->add_option(
                "--end-event", params->endEventChannel,
                "End at the next event on this event channel after the start " + eventChannels)
            ->check(eventChannel);
    end->excludes(endEvent);
    command->add_flag("--no-analog", *noAnalog, "Leave the continuous channels out");

    addSyncOption(*command, params->sync);

    // The captured option pointers belong to the subcommand, which must still exist when this
    // callback runs.
    command->callback([&action, params, noAnalog, channels, channelsText, list, listText,
                       startEvent, end, endEvent] {
        if (channels->count() > 0) {
            // Writes both ends straight into the parameters. When --channels is absent this step
            // is skipped and the full range set above stays in force.
            if (auto problem = parseChannelRange("--channels", *channelsText, params->fromChannel,
                                                 params->toChannel)) {
                // A ValidationError is one of CLI11's parse errors, so throwing it here makes a
                // bad range fail like any other wrong option.
                throw CLI::ValidationError(*problem);
            }
        }
        if (list->count() > 0) {
            // The result goes to channelListText, which the run reads when the choice below is
            // List; listText keeps what the user typed.
            if (auto problem =
                    expandChannelList("--channel-list", *listText, params->channelListText)) {
                throw CLI::ValidationError(*problem);
            }
        }
        params->channels = list->count() > 0 ? ChannelChoice::List : ChannelChoice::Range;
        // Two cases are enough for the start: without either option it is AtTime with the default
        // startSeconds.
        params->start = startEvent->count() > 0 ? StretchStart::AtEvent : StretchStart::AtTime;
        // The end needs a third case, since an omitted --end means the end of the file and not
        // some default time.
        params->end = endEvent->count() > 0 ? StretchEnd::AtEvent
                      : end->count() > 0    ? StretchEnd::AtTime
                                            : StretchEnd::AtFileEnd;
        params->saveAnalog = !*noAnalog;
        action = [params] {
            // Checked before the host exists, so refused arguments return their status without
            // Ctrl-C handling being set up or the run being started.
            if (const int refused = refuseArguments(checkChannelSubsetArguments(*params))) {
                return refused;
            }
            CliHost host;
            return finishRun(ChannelSubset(*params).run(host), [&] {
                return kwxCancelReport(params->outputPath, params->inputPath);
            });
        };
    });
}

}  // namespace kwx::cli
