#pragma once
// kwxutil-cli info for a per-channel waveform file (.kwx001 ...), as text: its header,
// and whether its records and waveform list are all there. Returns the exit
// status.

#include <string>

namespace kwx::cli {

int printChannelFileInfo(const std::string& path);

}  // namespace kwx::cli
