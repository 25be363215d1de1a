/*
 * Reads a DDT file's header and derived figures and prints as much as the reader could establish.
 * Two flags steer the report: one lets the raw header fields through, the other the frame count
 * and duration worked out from them. A file can therefore show its header without any duration,
 * and the problems listed last complete the report.
 */
#include "cli/ddt_info_output.h"

#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "faces/info_document.h"
#include "faces/kept_messages.h"
#include "operations/ddt_info.h"

#include <cstdio>

namespace kwx::cli {
namespace {

void printText(const std::string& path, const DdtInfo& info) {
    std::printf("File:               %s (%llu bytes, %.3f MB, DDT)\n", path.c_str(),
                static_cast<unsigned long long>(info.fileLength), info.sizeMb);
    if (info.headerRead) {
        const DdtHeader& h = info.header;
        std::printf("Comment:            %s\n", headerComment(h).c_str());
        std::printf("Recorded:           %04d-%02d-%02d %02d:%02d:%02d\n", h.Year, h.Month, h.Day,
                    h.Hour, h.Minute, h.Second);
        std::printf("Version:            %d\n", h.Version);
        std::printf("DataOffset:         %d\n", h.DataOffset);
        std::printf("Frequency:          %g Hz\n", h.Frequency);
        std::printf("ChannelCount:       %d\n", h.ChannelCount);
        std::printf("PreAmpGain:         %d\n", h.PreAmpGain);
        std::printf("BitsPerSample:      %d\n", h.BitsPerSample);
        std::printf("ChannelGains:      ");
        // A channel count from 1 to kDdtGainEntries - 1 prints that many gains. Any other value,
        // such as 0, a negative number or one too large, prints the whole table, so the loop stays
        // inside the array whatever the header claims.
        const int shown = h.ChannelCount >= 1 && h.ChannelCount < kDdtGainEntries ? h.ChannelCount
                                                                                  : kDdtGainEntries;
        for (int g = 0; g < shown; ++g) std::printf(" %d", h.ChannelGains[static_cast<size_t>(g)]);
        std::printf("\n");
    }
    if (info.headerUsable) {
        std::printf("Frames:             %llu\n", static_cast<unsigned long long>(info.frameCount));
        std::printf("Duration:           %.6f s\n", info.durationSeconds);
    }
    printFindings(info.problems);
}

}  // namespace

int printDdtInfo(const std::string& path) {
    DdtInfo info;
    {
        // Collects the reader's messages so that a failed read can hand them to refuseInfo as the
        // reason.
        KeptMessages kept;  // a file that cannot be read at all is refused
        if (readDdtInfo(path, info, kept) != RunResult::Completed) {
            return refuseInfo(path, kept.text(), false);
        }
    }
    printText(path, info);
    // Problems do not stop the report; they only turn the status into 1.
    return info.problems.empty() ? 0 : 1;
}

}  // namespace kwx::cli
