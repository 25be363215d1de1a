/*
 * Surveys a DDT file without changing it, and classifies paths by extension or content. The survey
 * fills the caller's DdtInfo in stages: length and header first, the derived numbers only once the
 * header is accepted, so an early return leaves the later fields at their defaults. A file that
 * cannot be opened or read ends the run with an error, whereas a refused header or odd values
 * become entries in info.problems and the run still completes.
 */
#include "operations/ddt_info.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/header_values.h"
#include "formats/text_format.h"
#include "operations/internal/outcome.h"
#include "operations/internal/source_kind.h"

#include <algorithm>
#include <cctype>

namespace kwx {

namespace {

Outcome surveyDdt(const std::string& path, DdtInfo& info, RunEvents& events) {
    // Clears what an earlier call left in info, since the early returns below fill only part of
    // it.
    info = DdtInfo{};
    FileReader file(64 * 1024);
    try {
        const DdtHeaderRead read = readDdtHeader(file, path, true);
        if (!read.opened) return stopWith(events, read.message);
        info.fileLength = read.length;
        info.sizeMb = sizeInMb(read.length);
        info.header = read.header;
        info.headerRead = read.headerRead;
        if (!read.ok()) {
            info.problems.push_back(read.message);
            return Outcome::Done;
        }
    } catch (const FileError& error) {
        events.error(error.what());
        return Outcome::FileError;
    }
    info.headerUsable = true;
    const DdtHeader& h = info.header;
    info.frameCount = h.frameCount(info.fileLength);
    info.durationSeconds = h.durationSeconds(info.fileLength);
    // With 1442 bytes, a DataOffset of 432 and 4-byte frames, 1010 % 4 leaves 2 trailing bytes.
    info.trailingBytes = (info.fileLength - static_cast<uint64_t>(h.DataOffset)) % h.frameSize();
    if (h.DataOffset < static_cast<int32_t>(kDdtHeaderSize)) {
        info.problems.push_back(formatText("The data offset %d lies inside the %d-byte header",
                                           h.DataOffset, static_cast<int>(kDdtHeaderSize)));
    }
    if (info.trailingBytes > 0) {
        info.problems.push_back(
            formatText("%llu bytes after the last whole frame are not sample data",
                       static_cast<unsigned long long>(info.trailingBytes)));
    }
    for (auto& problem : impossibleDdtHeaderValues(h)) info.problems.push_back(std::move(problem));
    return Outcome::Done;
}

}  // namespace

RunResult readDdtInfo(const std::string& path, DdtInfo& info, RunEvents& events) {
    return reportRun(events, [&] { return resultOf(surveyDdt(path, info, events)); });
}

bool hasDdtExtension(const std::string& path) {
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ddt";
}

bool hasKwxExtension(const std::string& path) {
    // The last dot may belong to a folder: "a.kwx/b" yields ".kwx/b", which matches neither name.
    // The search also lets one test cover extensions of different lengths.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".kwx" || extension == ".kwx0";
}

bool acceptsAsDdtSource(const std::string& path, RunEvents& events) {
    return checkDdtSource(path, events) == Outcome::Done;
}

}  // namespace kwx
