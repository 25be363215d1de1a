/*
 * Reads the header and findings of a per-channel waveform file, then either refuses the file or
 * prints a report that ends with the findings. A reason from the reader ends the work before any
 * report text is printed, while problems in a readable file still get the full report.
 */
#include "cli/channel_file_info_output.h"

#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "faces/channel_file_info.h"

#include <cstdio>

namespace kwx::cli {
namespace {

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

int printChannelFileInfo(const std::string& path) {
    ChannelFileInfo info;
    // An engaged result is the reason for the refusal; without one, info is ready to print.
    if (auto reason = readChannelFileInfo(path, info)) return refuseInfo(path, *reason, false);
    printText(path, info);
    // Notes alone leave the status at 0; one problem makes it 1.
    return info.problems.empty() ? 0 : 1;
}

}  // namespace kwx::cli
