#pragma once
// What `info --json` prints about a file, made as a JSON document that the
// command line prints and the Python function `info` hands back as a dict:
// one maker, so both say the same of a file.

#include "faces/channel_file_info.h"
#include "formats/ddt_format.h"
#include "formats/kwx_format.h"
#include "operations/ddt_info.h"
#include "operations/recording_info.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kwx {

struct InfoDocument {
    nlohmann::json json;
    bool refused = false;      // the file could not be described: json is {"file", "error"}
    std::string refusal;       // why, when refused
    bool hasProblems = false;  // the document lists problems
};

// Reads the file (its kind told as infoKindOf() tells it) and describes it.
InfoDocument infoDocument(const std::string& path, bool forceDdt);

nlohmann::json recordingJson(const std::string& path, const RecordingInfo& info);
nlohmann::json ddtJson(const std::string& path, const DdtInfo& info);
nlohmann::json channelFileJson(const std::string& path, const ChannelFileInfo& info);
nlohmann::json infoRefusalJson(const std::string& path, const std::string& reason);

// The texts the text report shows as well.
const char* recordingKindText(RecordingKind kind);
std::string headerComment(const KwxFileHeader& header);
std::string headerComment(const DdtHeader& header);

}  // namespace kwx
