#include "cli/channel_file_info_output.h"

#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "formats/channel_file_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <vector>

namespace kwx::cli {
namespace {

struct ChannelFileInfo {
    uint64_t length = 0;
    ChannelFileHeader header;
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

// The records, then the list of as many entries; a run that was cancelled
// leaves the records without their list.
void checkLength(ChannelFileInfo& info) {
    const ChannelFileHeader& h = info.header;
    const uint64_t count = h.RecordCount > 0 ? static_cast<uint64_t>(h.RecordCount) : 0;
    const uint64_t records =
        kChannelFileHeaderSize + count * waveformRecordSize(h.PointsPerWaveform);
    const uint64_t whole = records + count * kWaveformListEntrySize;
    if (info.length == whole) return;
    if (info.length == records) {
        info.notes.push_back(
            "The waveform list is missing (the run that wrote the file was cancelled)");
    } else if (info.length < records) {
        info.problems.push_back(
            formatText("The file ends inside its %d waveform records", h.RecordCount));
    } else {
        info.problems.push_back(formatText("The file has %.0f bytes; its header announces %.0f",
                                           static_cast<double>(info.length),
                                           static_cast<double>(whole)));
    }
}

nlohmann::json toJson(const std::string& path, const ChannelFileInfo& info) {
    const ChannelFileHeader& h = info.header;
    nlohmann::json j;
    j["file"] = path;
    j["format"] = "channel-file";
    j["length"] = info.length;
    j["header"] = {{"HeaderFilePath", h.headerFilePath()},
                   {"Channel", h.Channel},
                   {"RecordCount", h.RecordCount},
                   {"PointsPerWaveform", h.PointsPerWaveform},
                   {"TickRate", h.TickRate},
                   {"WaveformRate", h.WaveformRate},
                   {"PcaValid", h.PcaValid}};
    j["problems"] = info.problems;
    if (!info.notes.empty()) j["notes"] = info.notes;
    return j;
}

void printText(const std::string& path, const ChannelFileInfo& info) {
    const ChannelFileHeader& h = info.header;
    std::printf("File:               %s (%llu bytes, per-channel waveform file)\n", path.c_str(),
                static_cast<unsigned long long>(info.length));
    std::printf("Header file:        %s\n", h.headerFilePath().c_str());
    std::printf("Channel:            %d\n", h.Channel);
    std::printf("Waveforms:          %d\n", h.RecordCount);
    std::printf("PointsPerWaveform:  %d\n", h.PointsPerWaveform);
    std::printf("TickRate:           %d ticks/s\n", h.TickRate);
    std::printf("WaveformRate:       %d\n", h.WaveformRate);
    std::printf("PCA vectors:        %s\n", h.PcaValid != 0 ? "yes" : "no");
    printFindings(info.problems, info.notes);
}

}  // namespace

int printChannelFileInfo(const std::string& path, bool json) {
    ChannelFileInfo info;
    try {
        FileReader file(kChannelFileHeaderSize);
        if (!file.openShared(path)) {
            return refuseInfo(path, formatText("Cannot open channel data file '%s'", path.c_str()),
                              json);
        }
        info.length = file.length();
        std::vector<uint8_t> bytes(kChannelFileHeaderSize);
        file.read(bytes.data(), bytes.size());  // the kind was told from these bytes
        info.header = ChannelFileHeader::decode(bytes.data());
    } catch (const FileError& error) {
        return refuseInfo(path, error.what(), json);
    }
    checkLength(info);
    if (json) {
        std::cout << toJson(path, info).dump(2) << '\n';
    } else {
        printText(path, info);
    }
    return info.problems.empty() ? 0 : 1;
}

}  // namespace kwx::cli
