/*
 * Describes a file as a JSON document. infoDocument asks infoKindOf for the kind, runs the reader
 * for that kind and passes the result to the matching JSON maker. A reader that does not complete
 * leads to refused(), with the reason both in the JSON and in the struct; damage that a reader
 * could list leads to described(), with hasProblems set. Reader errors are gathered in a
 * KeptMessages, so they end up in the refusal and are not shown on the way.
 */
#include "faces/info_document.h"

#include "faces/info_kind.h"
#include "faces/kept_messages.h"
#include "operations/merge_sessions.h"

namespace kwx {
namespace {

// The sessions of a merged recording: which files a merge with markers holds.
// Other recordings get nothing, so that their description is as before.
void addMergeSessions(const std::string& path, nlohmann::json& description) {
    // The survey starts from the path, not from the RecordingInfo, so recordingJson needs the file
    // itself to be there still.
    MergeSurvey survey;
    surveyMergeSessions(path, survey);
    if (survey.end == SurveyEnd::NotAMerge) return;
    // A merge whose sessions could not be told apart gets null and a reason, which keeps it
    // distinct from a recording that is no merge and has no "sessions" key. The reason does not go
    // into "problems", so it does not set hasProblems.
    if (survey.end != SurveyEnd::Found) {
        description["sessions"] = nullptr;
        description["sessionsProblem"] = survey.reason;
        return;
    }
    description["sessions"] = nlohmann::json::array();
    for (const MergeSession& s : survey.sessions) {
        description["sessions"].push_back(
            {{"start", s.start}, {"stop", s.stop}, {"blocks", s.blockCount}});
    }
}

InfoDocument refused(const std::string& path, const std::string& reason) {
    return {infoRefusalJson(path, reason), true, reason, false};
}

InfoDocument described(nlohmann::json json, bool hasProblems) {
    return {std::move(json), false, {}, hasProblems};
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind is added without a text; until
// then such a kind reads "KWX".
const char* recordingKindText(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::ChannelSplitHeaderFile: return "KWX header file";
        case RecordingKind::CopyWithoutContinuousData: return "KWX without continuous data";
        case RecordingKind::Recording: break;
    }
    return "KWX";
}

// The field has a fixed size and need not end in a null. The string is built from the whole field
// and cut at the first null; without one, find() gives npos and substr() keeps everything.
std::string headerComment(const KwxFileHeader& h) {
    std::string text(h.Comment.data(), h.Comment.size());
    return text.substr(0, text.find('\0'));
}

std::string headerComment(const DdtHeader& h) {
    std::string text(h.Comment.data(), h.Comment.size());
    return text.substr(0, text.find('\0'));
}

nlohmann::json recordingJson(const std::string& path, const RecordingInfo& info) {
    const KwxFileHeader& h = info.header;
    nlohmann::json j;
    j["file"] = path;
    j["format"] = "kwx";
    j["kind"] = recordingKindText(info.kind);
    j["length"] = info.fileLength;
    // The JSON library makes an object of a braced list when every element is a pair that starts
    // with a string, and an array otherwise. That is why this list becomes an object while Date
    // and Time, with three numbers each, become arrays.
    j["header"] = {
        {"Comment", headerComment(h)},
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
    // Set to an array before the loop, so a file without event channels gives [] and not null.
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
    // JSON keys must be text, and the library would turn a map with int keys into an array of
    // pairs. The counts {1: 250} become {"1": 250}, and an empty map stays {}. The keys sort as
    // text, so "10" comes before "2".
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
    // Timestamps are null without blocks, because 0 could be a real timestamp; the duration can be
    // a plain 0.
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
    // Readers of the document can count on "problems" being there, even when empty, but must test
    // for "notes".
    if (!info.notes.empty()) j["notes"] = info.notes;
    return j;
}

nlohmann::json ddtJson(const std::string& path, const DdtInfo& info) {
    nlohmann::json j;
    j["file"] = path;
    j["format"] = "ddt";
    j["length"] = info.fileLength;
    j["sizeMb"] = info.sizeMb;
    // There are two levels here: a header that was read is shown even when its values cannot be
    // used, while the figures computed from it are left out unless it is usable.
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
            {"Comment", headerComment(h)},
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

nlohmann::json channelFileJson(const std::string& path, const ChannelFileInfo& info) {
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

// The same two keys serve every refusal, so a reader can tell one by the presence of "error".
nlohmann::json infoRefusalJson(const std::string& path, const std::string& reason) {
    return nlohmann::json{{"file", path}, {"error", reason}};
}

InfoDocument infoDocument(const std::string& path, bool forceDdt) {
    std::string refusal;
    // The DDT and channel file cases return from inside the switch; a recording leaves it and is
    // handled below.
    switch (infoKindOf(path, forceDdt, refusal)) {
        case InfoKind::Refused: return refused(path, refusal);
        case InfoKind::Ddt: {
            DdtInfo info;
            KeptMessages kept;  // a file that cannot be read at all is refused
            // Completed does not mean undamaged: what the reader found wrong is in info.problems
            // and is passed on as hasProblems.
            if (readDdtInfo(path, info, kept) != RunResult::Completed) {
                return refused(path, kept.text());
            }
            return described(ddtJson(path, info), !info.problems.empty());
        }
        case InfoKind::ChannelFile: {
            ChannelFileInfo info;
            if (auto reason = readChannelFileInfo(path, info)) return refused(path, *reason);
            return described(channelFileJson(path, info), !info.problems.empty());
        }
        case InfoKind::Recording: break;
    }
    RecordingInfo info;
    KeptMessages kept;
    if (readRecordingInfo(path, info, kept) != RunResult::Completed) {
        return refused(path, kept.text());
    }
    return described(recordingJson(path, info), !info.problems.empty());
}

}  // namespace kwx
