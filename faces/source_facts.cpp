/*
 * Reads from a KWX file's headers the few facts that the argument checks and the cancel report
 * need: its length, whether it counts any blocks and its event channel numbers. No data block is
 * read. A file that cannot be opened or whose headers do not hold together gives nothing, and
 * callers treat that as not known. eventChannelInFile then tests a channel against these facts.
 */
#include "faces/source_facts.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>

namespace kwx {

std::optional<KwxSourceFacts> readKwxSourceFacts(const std::string& path) {
    try {
        FileReader file(64 * 1024);
        if (!file.openShared(path)) return std::nullopt;
        KwxFileHeader header;
        // The tick rate must be above 0 because it is the divisor below.
        if (!readFileHeader(file, header) || header.TickRate <= 0 ||
            header.dataOffset() > file.length() || header.EventChannelCount < 0) {
            return std::nullopt;
        }
        KwxSourceFacts facts;
        // A LastTimestamp of 80000 at a TickRate of 40000 gives 2 s. Without one above 0 the
        // length stays unset, which callers tell apart from a length of 0.
        if (header.LastTimestamp > 0) facts.seconds = header.LastTimestamp / header.TickRate;
        // Works for flat and for nested count tables. The choice must be made at compile time,
        // since std::begin() on a plain integer would not compile.
        const auto counted = [](const auto& cells) {
            return std::any_of(std::begin(cells), std::end(cells), [](const auto& cell) {
                if constexpr (std::is_integral_v<std::decay_t<decltype(cell)>>)
                    return cell != 0;
                else
                    return std::any_of(std::begin(cell), std::end(cell),
                                       [](int32_t c) { return c != 0; });
            });
        };
        facts.countsBlocks = counted(header.TimestampCounts) || counted(header.EventCounts);
        // The event channel headers follow the spike channel headers, so those are skipped; a
        // negative spike count skips none.
        file.seek(kFileHeaderSize + kChannelHeaderSize * static_cast<uint64_t>(std::max(
                                                             header.SpikeChannelCount, 0)));
        std::array<uint8_t, kEventChannelHeaderSize> bytes{};
        for (int32_t e = 0; e < header.EventChannelCount; ++e) {
            // A short read means the file ends inside its headers, and a partial channel list
            // would make the check refuse channels wrongly.
            if (file.read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
            facts.eventChannels.push_back(KwxEventChannelHeader::decode(bytes.data()).Channel);
        }
        return facts;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// With channels 1 and 257 in the file, asking for 3 gives "--start-event 3: 'a.kwx' has no event
// channel 3 (it has 1, 257)".
ArgumentProblem eventChannelInFile(const std::string& option, int32_t channel,
                                   const std::string& path, const KwxSourceFacts& facts) {
    const auto& have = facts.eventChannels;
    if (std::find(have.begin(), have.end(), channel) != have.end()) return std::nullopt;
    std::string list;
    for (const int32_t c : have) list += (list.empty() ? "" : ", ") + std::to_string(c);
    return option + " " + std::to_string(channel) + ": '" + path + "' has no event channel " +
           std::to_string(channel) + (have.empty() ? " (it has none)" : " (it has " + list + ")");
}

}  // namespace kwx
