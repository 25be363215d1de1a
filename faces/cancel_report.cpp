/*
 * Builds the line shown after a cancelled run from what is on disk, not from what the run meant to
 * write. Each report first asks exists() which outputs are there and says that nothing stays when
 * none is. The KWX report then takes the kept time from the output's header facts, the DDT report
 * from each file's header and length, and the plain file report gives names alone. The outputs are
 * read as they stand at the call, so the run must have finished with them.
 */
#include "faces/cancel_report.h"

#include "faces/source_facts.h"
#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/platform/system_path.h"

#include <cstdio>
#include <filesystem>

namespace kwx {
namespace {

// The error_code overload does not throw: a failed lookup counts as no file, and so does a
// directory.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(pathFromUtf8(path), error);
}

std::string seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

// A length of 0 stands for one that is not known, and the report then ends without this part.
std::string ofWhole(double whole) { return whole > 0 ? " of " + seconds(whole) : ""; }

// The seconds of sample data a DDT file holds; nothing when it has no usable header.
std::optional<double> ddtSeconds(const std::string& path) {
    try {
        FileReader file(4096);
        const DdtHeaderRead read = readDdtHeader(file, path, true);
        if (!read.ok()) return std::nullopt;
        return read.header.durationSeconds(read.length);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// Needs at least one entry, because front() and back() are taken; ddtCancelReport returns earlier
// when there is none. The verb is part of the text so that it agrees with the count.
std::string named(const std::vector<std::string>& kept) {
    if (kept.size() == 1) return "'" + kept.front() + "' keeps";
    return std::to_string(kept.size()) + " files ('" + kept.front() + "' to '" + kept.back() +
           "') keep";
}

}  // namespace

std::string kwxCancelReport(const std::string& output, const std::string& source) {
    if (!exists(output)) return "Cancelled: nothing stays";
    const auto kept = readKwxSourceFacts(output);
    const auto whole = readKwxSourceFacts(source);
    const double wholeSeconds = whole && whole->seconds ? *whole->seconds : 0.0;
    if (!kept || !kept->seconds || !kept->countsBlocks) {
        return "Cancelled: '" + output + "' keeps no blocks";
    }
    // LastTimestamp is one tick past the largest block timestamp.
    return "Cancelled: '" + output + "' keeps the blocks up to " + seconds(*kept->seconds) +
           ofWhole(wholeSeconds);
}

std::string ddtCancelReport(const std::vector<std::string>& outputs, bool together,
                            double sourceSeconds) {
    std::vector<std::string> kept;
    double keptSeconds = 0.0;
    for (const std::string& output : outputs) {
        if (!exists(output)) continue;
        const double held = ddtSeconds(output).value_or(0.0);
        // Files of one stretch each add up: 60, 60 and 12.5 s give 132.5 s. Files that share a
        // stretch must not, so the last one's length stands. A file without a usable header adds 0
        // but is still named.
        keptSeconds = together ? held : keptSeconds + held;
        kept.push_back(output);
    }
    if (kept.empty()) return "Cancelled: nothing stays";
    return "Cancelled: " + named(kept) + " the data up to " + seconds(keptSeconds) +
           ofWhole(sourceSeconds);
}

std::string filesCancelReport(const std::vector<std::string>& outputs, const std::string& remark) {
    std::vector<std::string> kept;
    for (const std::string& output : outputs) {
        if (exists(output)) kept.push_back(output);
    }
    if (kept.empty()) return "Cancelled: nothing stays";
    const std::string stay = kept.size() == 1
                                 ? "'" + kept.front() + "' stays"
                                 : std::to_string(kept.size()) + " files ('" + kept.front() +
                                       "' to '" + kept.back() + "') stay";
    // The remark is joined on as it is, so it must bring its own leading space or punctuation.
    return "Cancelled: " + stay + remark;
}

}  // namespace kwx
