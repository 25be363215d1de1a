#pragma once
// What info reads of a per-channel waveform file: its header, and whether its
// length is the one the header announces.

#include "formats/channel_file_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwx {

struct ChannelFileInfo {
    uint64_t length = 0;
    ChannelFileHeader header;
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

// Nothing once read; the reason when the file cannot be read at all.
std::optional<std::string> readChannelFileInfo(const std::string& path, ChannelFileInfo& info);

}  // namespace kwx
