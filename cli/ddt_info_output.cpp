#include "cli/ddt_info_output.h"

#include "cli/info_findings.h"
#include "cli/info_refusal.h"
#include "operations/ddt_info.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace kwx::cli {
namespace {

std::string commentText(const DdtHeader& h) {
    std::string text(h.Comment.data(), h.Comment.size());
    return text.substr(0, text.find('\0'));
}

nlohmann::json toJson(const std::string& path, const DdtInfo& info) {
    nlohmann::json j;
    j["file"] = path;
    j["format"] = "ddt";
    j["length"] = info.fileLength;
    j["sizeMb"] = info.sizeMb;
    if (info.headerRead) {
        const DdtHeader& h = info.header;
        j["header"] = {
            {"Version", h.Version},
            {"DataOffset", h.DataOffset},
            {"Frequency", h.Frequency},
            {"ChannelCount", h.ChannelCount},
            {"Date", {h.Year, h.Month, h.Day}},
            {"Time", {h.Hour, h.Minute, h.Second}},
            {"PreAmpGain", h.PreAmpGain},
            {"Comment", commentText(h)},
            {"BitsPerSample", h.BitsPerSample},
            {"ChannelGains", h.ChannelGains},
        };
    } else {
        j["header"] = nullptr;
    }
    if (info.headerUsable) {
        j["frameCount"] = info.frameCount;
        j["durationSeconds"] = info.durationSeconds;
        j["trailingBytes"] = info.trailingBytes;
    }
    j["problems"] = info.problems;
    return j;
}

void printText(const std::string& path, const DdtInfo& info) {
    std::printf("File:               %s (%llu bytes, %.3f MB, DDT)\n", path.c_str(),
                static_cast<unsigned long long>(info.fileLength), info.sizeMb);
    if (info.headerRead) {
        const DdtHeader& h = info.header;
        std::printf("Comment:            %s\n", commentText(h).c_str());
        std::printf("Recorded:           %04d-%02d-%02d %02d:%02d:%02d\n", h.Year, h.Month, h.Day,
                    h.Hour, h.Minute, h.Second);
        std::printf("Version:            %d\n", h.Version);
        std::printf("DataOffset:         %d\n", h.DataOffset);
        std::printf("Frequency:          %g Hz\n", h.Frequency);
        std::printf("ChannelCount:       %d\n", h.ChannelCount);
        std::printf("PreAmpGain:         %d\n", h.PreAmpGain);
        std::printf("BitsPerSample:      %d\n", h.BitsPerSample);
        std::printf("ChannelGains:      ");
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

int printDdtInfo(const std::string& path, bool json) {
    DdtInfo info;
    {
        KeptMessages kept;  // a file that cannot be read at all is refused
        if (readDdtInfo(path, info, kept) != RunResult::Completed) {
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

}  // namespace kwx::cli
