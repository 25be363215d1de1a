// kwxutil-cli info: what a recording holds and what is wrong with it.

#include "cli/channel_file_info_output.h"
#include "cli/commands.h"
#include "cli/ddt_info_output.h"
#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "cli/merge_sessions_output.h"
#include "faces/info_document.h"
#include "faces/info_kind.h"
#include "faces/kept_messages.h"
#include "operations/recording_info.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace kwx::cli {
namespace {

// Prints the header's own claims first, then what was counted in the blocks, then merge sessions
// and findings. The two halves come from different places and may disagree, for example on the
// last timestamp.
void printText(const std::string& path, const RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    std::printf("File:               %s (%llu bytes, %s)\n", path.c_str(),
                static_cast<unsigned long long>(info.fileLength), recordingKindText(info.kind));
    std::printf("Comment:            %s\n", headerComment(h).c_str());
    std::printf("Recorded:           %04d-%02d-%02d %02d:%02d:%02d\n", h.Year, h.Month, h.Day,
                h.Hour, h.Minute, h.Second);
    std::printf("TickRate:           %d ticks/s\n", h.TickRate);
    std::printf("Channels:           %d spike, %d event, %d slow\n", h.SpikeChannelCount,
                h.EventChannelCount, h.SlowChannelCount);
    std::printf("PointsPerWaveform:  %d\n", h.PointsPerWaveform);
    std::printf("WaveformRate:       %d\n", h.WaveformRate);
    // This is the value stored in the header, a floating-point number printed without decimals;
    // the "Last timestamp" line further down comes from info.lastTimestamp.
    std::printf("LastTimestamp:      %.0f\n", h.LastTimestamp);
    for (const auto& e : info.eventChannels) {
        std::printf("Event channel %-4d  %s\n", e.Channel, e.name().c_str());
    }
    // Slow channels are labelled by their position in the list, starting at 0, whereas the event
    // channels above print their own Channel number.
    for (size_t s = 0; s < info.slowChannels.size(); ++s) {
        const auto& c = info.slowChannels[s];
        std::printf("Slow channel %-4zu   %d Hz, gain %d, pre-amp gain %d, %s\n", s,
                    c.DigitizingFrequency, c.Gain, c.PreAmpGain,
                    c.Enabled ? "enabled" : "disabled");
    }
    std::printf("Blocks:             %llu\n", static_cast<unsigned long long>(info.blockCount));
    for (const auto& [channel, count] : info.spikeBlocksPerChannel) {
        std::printf("  spike channel %-4d %llu blocks\n", channel,
                    static_cast<unsigned long long>(count));
    }
    for (const auto& [channel, count] : info.eventBlocksPerChannel) {
        std::printf("  event channel %-4d %llu blocks\n", channel,
                    static_cast<unsigned long long>(count));
    }
    // Continuous data is reported in samples, unlike the spike and event lines, so these figures
    // do not add up with them to the block total.
    for (const auto& [channel, count] : info.continuousSamplesPerChannel) {
        std::printf("  slow channel %-5d %llu samples\n", channel,
                    static_cast<unsigned long long>(count));
    }
    if (info.otherBlocks > 0) {
        std::printf("  other types        %llu blocks\n",
                    static_cast<unsigned long long>(info.otherBlocks));
    }
    // Without blocks there is no first or last timestamp to show, so the three lines are left out
    // instead of printing zeros.
    if (info.hasBlocks) {
        std::printf("First timestamp:    %lld\n", static_cast<long long>(info.firstTimestamp));
        std::printf("Last timestamp:     %lld\n", static_cast<long long>(info.lastTimestamp));
        std::printf("Duration:           %.3f s\n", info.durationSeconds);
    }
    // Takes the path and not info, so the session lines do not come from the survey printed above.
    // They stand before the findings, which close the report.
    printMergeSessions(path);
    printFindings(info.problems, info.notes);
}

// Separates two kinds of failure: a read that does not complete prints only the refusal, while a
// recording with problems gets its full report. Both differ from the 0 of a recording without
// problems.
int printRecordingInfo(const std::string& path) {
    RecordingInfo info;
    {
        // Holds back what the reader reports, so that on failure the text can be passed to
        // refuseInfo as one reason.
        KeptMessages kept;  // a file that cannot be read at all is refused
        if (readRecordingInfo(path, info, kept) != RunResult::Completed) {
            return refuseInfo(path, kept.text(), false);
        }
    }
    printText(path, info);
    return info.problems.empty() ? 0 : 1;
}

// The JSON document, or the text report of the kind the file is.
int describe(const std::string& path, bool json, bool forceDdt) {
    // Handled before the kind is looked up here, because infoDocument takes the path and forceDdt
    // and deals with every kind itself.
    if (json) {
        const InfoDocument document = infoDocument(path, forceDdt);
        std::cout << document.json.dump(2) << '\n';
        // The conditional applies to the whole "or": a refusal or a problem gives 1. The document
        // has been printed by then, so a script gets JSON in both cases.
        return document.refused || document.hasProblems ? 1 : 0;
    }
    std::string refusal;
    // refusal is filled by this call and used only in the Refused case.
    switch (infoKindOf(path, forceDdt, refusal)) {
        case InfoKind::Refused: return refuseInfo(path, refusal, false);
        case InfoKind::Ddt: return printDdtInfo(path);
        case InfoKind::ChannelFile: return printChannelFileInfo(path);
        // Leaves the switch for the return below, which is where recordings are described.
        case InfoKind::Recording: break;
    }
    return printRecordingInfo(path);
}

}  // namespace

// Only binds the options; the file is first opened when action runs, and the status describe
// returns becomes the subcommand's.
void addInfoCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "info",
        "Describe a KWX recording, a .kwx0 header file, a per-channel waveform file or a DDT "
        "file (recognised by content) and check it; exits 1 when problems are found");
    // Shared pointers because CLI11 fills these values after this function has returned, and the
    // action reads them later still.
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto ddt = std::make_shared<bool>(false);
    command->add_option("FILE", *path, "The file to describe")->required();
    command->add_flag("--json", *json,
                      "Print the description as JSON (a refusal too: an object with \"error\")");
    command->add_flag("--ddt", *ddt, "Read FILE as a DDT file whatever it ends in");

    command->callback([&action, path, json, ddt] {
        // Captures the pointers by value, so the action stays usable after the callback has ended.
        action = [path, json, ddt] { return describe(*path, *json, *ddt); };
    });
}

}  // namespace kwx::cli
