/*
 * Reads the header of a per-channel waveform file and compares the file's length with what that
 * header announces. readChannelFileInfo gives a reason only when the file cannot be opened or
 * read; a length that does not fit still counts as read and is put into the problems or notes by
 * checkLength. Entries are added and never cleared, so the caller should hand in a fresh info.
 */
#include "faces/channel_file_info.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"

namespace kwx {
namespace {

// The records, then the list of as many entries; a run that was cancelled
// leaves the records without their list.
void checkLength(ChannelFileInfo& info) {
    const ChannelFileHeader& h = info.header;
    // A negative count is taken as 0, because the cast to unsigned would turn it into a huge
    // length.
    const uint64_t count = h.RecordCount > 0 ? static_cast<uint64_t>(h.RecordCount) : 0;
    const uint64_t records =
        kChannelFileHeaderSize + count * waveformRecordSize(h.PointsPerWaveform);
    const uint64_t whole = records + count * kWaveformListEntrySize;
    // This test comes first because without records both lengths are equal, and such a file must
    // not get the note about a missing list.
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

}  // namespace

std::optional<std::string> readChannelFileInfo(const std::string& path, ChannelFileInfo& info) {
    try {
        FileReader file(kChannelFileHeaderSize);
        if (!file.openShared(path)) {
            return formatText("Cannot open channel data file '%s'", path.c_str());
        }
        info.length = file.length();
        std::vector<uint8_t> bytes(kChannelFileHeaderSize);
        file.read(bytes.data(), bytes.size());  // the kind was told from these bytes
        info.header = ChannelFileHeader::decode(bytes.data());
    } catch (const FileError& error) {
        return std::string(error.what());
    }
    checkLength(info);
    return std::nullopt;
}

}  // namespace kwx
