/*
 * Words the messages for recordings that cannot be opened or end too early, and decodes event and
 * slow channel headers by reading forward from the source's position, which must be just past the
 * file header.
 */
#include "kwx_read_problems.h"

#include "file_reader.h"
#include "text_format.h"

namespace kwx {

std::string cannotOpenOriginalMessage(const std::string& path) {
    return formatText("Cannot open original data file '%s'", path.c_str());
}

// The 7504 is typed into the text and does not follow kFileHeaderSize.
std::string fileHeaderCutShortProblem() { return "The file ends inside its 7504-byte file header"; }

std::string channelHeadersCutShortProblem(uint64_t announcedBytes, uint64_t fileLength) {
    // A double holds whole numbers exactly up to 2^53, so %.0f prints lengths up to there digit
    // for digit.
    return formatText(
        "The file ends inside its channel headers (%.0f bytes announced, %.0f present)",
        static_cast<double>(announcedBytes), static_cast<double>(fileLength));
}

std::string lastBlockCutShortProblem(uint64_t fileLength) {
    return formatText("The last block is cut short by the end of the file at position %.0f",
                      static_cast<double>(fileLength));
}

void readChannelHeaderSections(FileReader& source, const KwxFileHeader& header,
                               std::vector<KwxEventChannelHeader>& eventChannels,
                               std::vector<KwxSlowChannelHeader>& slowChannels) {
    // Sized for the largest record, 1020 bytes; the 296-byte event and slow headers reuse its
    // front.
    std::vector<uint8_t> record(kChannelHeaderSize);
    for (int32_t i = 0; i < header.SpikeChannelCount; ++i) {
        if (source.read(record.data(), kChannelHeaderSize) < kChannelHeaderSize) return;
    }
    // A zero or negative count runs no pass.
    for (int32_t i = 0; i < header.EventChannelCount; ++i) {
        if (source.read(record.data(), kEventChannelHeaderSize) < kEventChannelHeaderSize) return;
        eventChannels.push_back(KwxEventChannelHeader::decode(record.data()));
    }
    for (int32_t i = 0; i < header.SlowChannelCount; ++i) {
        // A short read returns without a signal; headers already appended stay in both vectors.
        if (source.read(record.data(), kSlowChannelHeaderSize) < kSlowChannelHeaderSize) return;
        slowChannels.push_back(KwxSlowChannelHeader::decode(record.data()));
    }
}

}  // namespace kwx
