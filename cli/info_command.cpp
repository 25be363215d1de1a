// kwxutil-cli info: what a recording holds and what is wrong with it.

#include "cli/channel_file_info_output.h"
#include "cli/commands.h"
#include "cli/ddt_info_output.h"
#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "cli/merge_sessions_output.h"
#include "formats/file_error.h"
#include "formats/file_kind.h"
#include "formats/file_reader.h"
#include "operations/ddt_info.h"
#include "operations/recording_info.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace kwx::cli {
namespace {

const char* kindText(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::ChannelSplitHeaderFile: return "KWX header file";
        case RecordingKind::CopyWithoutContinuousData: return "KWX without continuous data";
        case RecordingKind::Recording: break;
    }
    return "KWX";
}

std::string commentText(const KwxFileHeader& h) {
    std::string text(h.Comment.data(), h.Comment.size());
    return text.substr(0, text.find('\0'));
}

nlohmann::json toJson(const std::string& path, const RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    nlohmann::json j;
    j["file"] = path;
    j["format"] = "kwx";
    j["kind"] = kindText(info.kind);
    j["length"] = info.fileLength;
    j["header"] = {
        {"Comment", commentText(h)},
        {"TickRate", h.TickRate},
        {"SpikeChannelCount", h.SpikeChannelCount},
        {"EventChannelCount", h.EventChannelCount},
        {"SlowChannelCount", h.SlowChannelCount},
        {"PointsPerWaveform", h.PointsPerWaveform},
        {"Date", {h.Year, h.Month, h.Day}},
        {"Time", {h.Hour, h.Minute, h.Second}},
        {"EventWaveformMode", h.EventWaveformMode},
        {"WaveformRate", h.WaveformRate},
        {"LastTimestamp", h.LastTimestamp},
        {"SlowSampleBits", h.SlowSampleBits},
    };
    j["eventChannels"] = nlohmann::json::array();
    for (const auto& e : info.eventChannels) {
        j["eventChannels"].push_back({{"name", e.name()}, {"channel", e.Channel}});
    }
    j["slowChannels"] = nlohmann::json::array();
    for (const auto& s : info.slowChannels) {
        j["slowChannels"].push_back({{"DigitizingFrequency", s.DigitizingFrequency},
                                     {"Gain", s.Gain},
                                     {"Enabled", s.Enabled},
                                     {"PreAmpGain", s.PreAmpGain}});
    }
    auto perChannel = [](const std::map<int, uint64_t>& counts) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [channel, count] : counts) out[std::to_string(channel)] = count;
        return out;
    };
    j["blocks"] = {
        {"total", info.blockCount},
        {"spikeBlocksPerChannel", perChannel(info.spikeBlocksPerChannel)},
        {"eventBlocksPerChannel", perChannel(info.eventBlocksPerChannel)},
        {"continuousSamplesPerChannel", perChannel(info.continuousSamplesPerChannel)},
        {"otherBlocks", info.otherBlocks},
    };
    if (info.hasBlocks) {
        j["firstTimestamp"] = info.firstTimestamp;
        j["lastTimestamp"] = info.lastTimestamp;
        j["durationSeconds"] = info.durationSeconds;
    } else {
        j["firstTimestamp"] = nullptr;
        j["lastTimestamp"] = nullptr;
        j["durationSeconds"] = 0.0;
    }
    addMergeSessions(path, j);
    j["problems"] = info.problems;
    if (!info.notes.empty()) j["notes"] = info.notes;
    return j;
}

void printText(const std::string& path, const RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    std::printf("File:               %s (%llu bytes, %s)\n", path.c_str(),
                static_cast<unsigned long long>(info.fileLength), kindText(info.kind));
    std::printf("Comment:            %s\n", commentText(h).c_str());
    std::printf("Recorded:           %04d-%02d-%02d %02d:%02d:%02d\n", h.Year, h.Month, h.Day,
                h.Hour, h.Minute, h.Second);
    std::printf("TickRate:           %d ticks/s\n", h.TickRate);
    std::printf("Channels:           %d spike, %d event, %d slow\n", h.SpikeChannelCount,
                h.EventChannelCount, h.SlowChannelCount);
    std::printf("PointsPerWaveform:  %d\n", h.PointsPerWaveform);
    std::printf("WaveformRate:       %d\n", h.WaveformRate);
    std::printf("LastTimestamp:      %.0f\n", h.LastTimestamp);
    for (const auto& e : info.eventChannels) {
        std::printf("Event channel %-4d  %s\n", e.Channel, e.name().c_str());
    }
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
    for (const auto& [channel, count] : info.continuousSamplesPerChannel) {
        std::printf("  slow channel %-5d %llu samples\n", channel,
                    static_cast<unsigned long long>(count));
    }
    if (info.otherBlocks > 0) {
        std::printf("  other types        %llu blocks\n",
                    static_cast<unsigned long long>(info.otherBlocks));
    }
    if (info.hasBlocks) {
        std::printf("First timestamp:    %lld\n", static_cast<long long>(info.firstTimestamp));
        std::printf("Last timestamp:     %lld\n", static_cast<long long>(info.lastTimestamp));
        std::printf("Duration:           %.3f s\n", info.durationSeconds);
    }
    printMergeSessions(path);
    printFindings(info.problems, info.notes);
}

int printRecordingInfo(const std::string& path, bool json) {
    RecordingInfo info;
    {
        KeptMessages kept;  // a file that cannot be read at all is refused
        if (readRecordingInfo(path, info, kept) != RunResult::Completed) {
            return refuseInfo(path, kept.text(), json);
        }
    }
    if (json) {
        std::cout << toJson(path, info).dump(2) << '\n';
    } else {
        printText(path, info);
    }
    return info.problems.empty() ? 0 : 1;
}

// What the file is by its content, read without exclusive access. A file
// that is none of the kinds is still surveyed as the kind its extension
// names, so that a damaged recording gets its problems listed.
int describe(const std::string& path, bool json, bool forceDdt) {
    if (forceDdt) return printDdtInfo(path, json);
    FileKind kind = FileKind::Unknown;
    try {
        FileReader file(kFileKindProbeSize);
        if (!file.openShared(path)) {
            return refuseInfo(path, "Cannot open original data file '" + path + "'", json);
        }
        kind = sniffFileKind(file);
    } catch (const FileError& error) {
        return refuseInfo(path, error.what(), json);
    }
    switch (kind) {
        case FileKind::Ddt: return printDdtInfo(path, json);
        case FileKind::ChannelFile: return printChannelFileInfo(path, json);
        case FileKind::KwxLayout:
        case FileKind::KwxCutShort: return printRecordingInfo(path, json);
        case FileKind::Unknown: break;
    }
    if (hasDdtExtension(path)) return printDdtInfo(path, json);
    if (hasKwxExtension(path)) return printRecordingInfo(path, json);
    return refuseInfo(path,
                      "'" + path +
                          "' is none of the files this program reads (a KWX recording, "
                          "a .kwx0 header file, a per-channel waveform file or a DDT file)",
                      json);
}

}  // namespace

void addInfoCommand(CLI::App& app, CommandAction& action) {
    auto* command = app.add_subcommand(
        "info",
        "Describe a KWX recording, a .kwx0 header file, a per-channel waveform file or a DDT "
        "file (recognised by content) and check it; exits 1 when problems are found");
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto ddt = std::make_shared<bool>(false);
    command->add_option("FILE", *path, "The file to describe")->required();
    command->add_flag("--json", *json,
                      "Print the description as JSON (a refusal too: an object with \"error\")");
    command->add_flag("--ddt", *ddt, "Read FILE as a DDT file whatever it ends in");

    command->callback([&action, path, json, ddt] {
        action = [path, json, ddt] { return describe(*path, *json, *ddt); };
    });
}

}  // namespace kwx::cli
