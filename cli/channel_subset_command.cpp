// kwxutil-cli channel-subset: chosen spike channels, every event and
// (optionally) the continuous channels of a stretch of a KWX file.

#include "app/model/channel_subset_field_bounds.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/input_path.h"
#include "cli/sync_option.h"
#include "formats/text_format.h"
#include "operations/channel_subset.h"

#include <memory>
#include <string>

namespace kwx::cli {
namespace {

using Bounds = ChannelSubsetFieldBounds;

// "A-B" or a single channel "A", each within the dialog's channel bounds.
bool parseChannelRange(const std::string& text, int32_t& from, int32_t& to) {
    const auto channel = [](const std::string& part, int32_t& value) {
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = std::stoi(part);
        return value >= Bounds::kLowestChannel && value <= Bounds::kHighestChannel;
    };
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return channel(text, from) && channel(text, to);
    return channel(text.substr(0, dash), from) && channel(text.substr(dash + 1), to);
}

}  // namespace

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

    const auto channelRange = CLI::Validator(
        [](std::string& text) -> std::string {
            int32_t from = 0, to = 0;
            if (parseChannelRange(text, from, to)) return {};
            return formatText("expected A-B with channels from %d to %d, got '",
                              Bounds::kLowestChannel, Bounds::kHighestChannel) +
                   text + "'";
        },
        "A-B", "channel range");
    auto* channels = command
                         ->add_option_function<std::string>(
                             "--channels",
                             [params](const std::string& text) {
                                 parseChannelRange(text, params->fromChannel, params->toChannel);
                             },
                             formatText("Keep the spike channels from A to B (%d..%d; default "
                                        "all, %d-%d)",
                                        Bounds::kLowestChannel, Bounds::kHighestChannel,
                                        Bounds::kLowestChannel, Bounds::kHighestChannel))
                         ->check(channelRange);
    auto* list = command->add_option("--channel-list", params->channelListText,
                                     "Keep the listed spike channels: numbers separated by "
                                     "commas or spaces, e.g. \"3,5,7\"");
    channels->excludes(list);

    const auto eventChannel = CLI::Range(Bounds::kLowestEventChannel, Bounds::kHighestEventChannel);
    const std::string eventChannels =
        formatText("(%d..%d)", Bounds::kLowestEventChannel, Bounds::kHighestEventChannel);
    auto* start = command->add_option("--start", params->startSeconds,
                                      formatText("Start at this time in seconds (default %g)",
                                                 ChannelSubsetParams{}.startSeconds));
    auto* startEvent = command
                           ->add_option("--start-event", params->startEventChannel,
                                        "Start at the first event on this event channel " +
                                            eventChannels)
                           ->check(eventChannel);
    start->excludes(startEvent);
    auto* end = command->add_option("--end", params->endSeconds,
                                    "End at this time in seconds (default: the end of the file)");
    auto* endEvent =
        command
            ->add_option("--end-event", params->endEventChannel,
                         "End at the next event on this event channel after the start " +
                             eventChannels)
            ->check(eventChannel);
    end->excludes(endEvent);
    command->add_flag("--no-analog", *noAnalog, "Leave the continuous channels out");

    addSyncOption(*command, params->sync);

    command->callback([&action, params, noAnalog, list, startEvent, end, endEvent] {
        params->channels = list->count() > 0 ? ChannelChoice::List : ChannelChoice::Range;
        params->start = startEvent->count() > 0 ? StretchStart::AtEvent : StretchStart::AtTime;
        params->end = endEvent->count() > 0 ? StretchEnd::AtEvent
                      : end->count() > 0    ? StretchEnd::AtTime
                                            : StretchEnd::AtFileEnd;
        params->saveAnalog = !*noAnalog;
        action = [params] {
            CliHost host;
            return exitStatus(ChannelSubset(*params).run(host));
        };
    });
}

}  // namespace kwx::cli
