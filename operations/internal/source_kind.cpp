/*
 * Refuses a source whose content shows it to be the wrong kind of file. Each check sniffs the
 * kind, sends an error naming the path when it refuses, and returns an Outcome. The KWX checks
 * work on a reader the caller has opened, while the DDT check opens the path itself.
 */
#include "operations/internal/source_kind.h"

#include "formats/file_error.h"
#include "formats/file_kind.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/text_format.h"

#include <vector>

namespace kwx {
namespace {

std::string looksLike(const std::string& path, FileKind kind, const char* expected) {
    return "'" + path + "' looks like " + fileKindName(kind) + ", not " + expected;
}

// Where a KWX source stops short: in its file header, or in the channel-header
// sections that header announces.
std::string cutShortReason(const KwxFileHeader& header, bool wholeFileHeader, uint64_t length) {
    if (!wholeFileHeader) {
        return formatText("it ends inside its %d-byte file header (the file has %.0f bytes)",
                          static_cast<int>(kFileHeaderSize), static_cast<double>(length));
    }
    // Reached only when the file header was read whole, so the length is at least kFileHeaderSize
    // and this unsigned subtraction cannot wrap.
    return formatText("it ends inside its channel headers (%.0f bytes announced, %.0f present)",
                      static_cast<double>(channelSectionsSize(header)),
                      static_cast<double>(length - kFileHeaderSize));
}

}  // namespace

// Judges by kind alone: a KWX file that is cut short, or one of an unrecognised kind, still gets
// Done.
Outcome checkKwxSourceKind(FileReader& source, const std::string& path, RunEvents& events) {
    try {
        const FileKind kind = sniffFileKind(source);
        if (kind == FileKind::Ddt || kind == FileKind::ChannelFile) {
            return stopWith(events, looksLike(path, kind, "a KWX recording"));
        }
        return Outcome::Done;
    } catch (const FileError& error) {
        events.error(error.what());
        return Outcome::FileError;
    }
}

// Lets a FileError out, so the caller must catch it; checkKwxSource is the same check with the
// catch around it. A cutShortFormat replaces the detailed reason and is given the path as its only
// argument, so it may hold one %s and no other conversion.
Outcome checkKwxSourceOrThrow(FileReader& source, const std::string& path, RunEvents& events,
                              const char* cutShortFormat) {
    const FileKind kind = sniffFileKind(source);
    if (kind == FileKind::Ddt || kind == FileKind::ChannelFile) {
        return stopWith(events, looksLike(path, kind, "a KWX recording"));
    }
    KwxFileHeader header;
    const bool whole = readFileHeader(source, header);
    // Reading the header moved the position; the caller gets the reader back at the start.
    source.seek(0);
    // Equality passes: a recording that ends right after its channel headers, with no blocks, is
    // accepted.
    if (whole && header.dataOffset() <= source.length()) return Outcome::Done;
    if (cutShortFormat != nullptr)
        return stopWith(events, formatText(cutShortFormat, path.c_str()));
    return stopWith(events, "'" + path + "' is not a whole KWX recording: " +
                                cutShortReason(header, whole, source.length()));
}

Outcome checkKwxSource(FileReader& source, const std::string& path, RunEvents& events,
                       const char* cutShortFormat) {
    try {
        return checkKwxSourceOrThrow(source, path, events, cutShortFormat);
    } catch (const FileError& error) {
        events.error(error.what());
        return Outcome::FileError;
    }
}

Outcome checkDdtSource(const std::string& path, RunEvents& events) {
    try {
        FileReader source(kFileKindProbeSize);
        // A file that cannot be opened passes, since nothing is known about its kind.
        if (!source.openShared(path)) return Outcome::Done;
        const FileKind kind = sniffFileKind(source);
        if (kind == FileKind::ChannelFile)
            return stopWith(events, looksLike(path, kind, "a DDT file"));
        if (kind != FileKind::KwxLayout && kind != FileKind::KwxCutShort) return Outcome::Done;
        // A DDT file's bytes can pass for KWX section counts (zeros in a short
        // comment); only a KWX header carries a tick rate there.
        std::vector<uint8_t> bytes(kFileHeaderSize);
        // Reads from the current position, so this counts on sniffFileKind leaving the reader at
        // the start.
        source.read(bytes.data(), bytes.size());
        if (KwxFileHeader::decode(bytes.data()).TickRate <= 0) return Outcome::Done;
        // Names the kind as KwxLayout even when the sniff said KwxCutShort, so both get the same
        // wording.
        return stopWith(events, looksLike(path, FileKind::KwxLayout, "a DDT file"));
    } catch (const FileError& error) {
        events.error(error.what());
        return Outcome::FileError;
    }
}

}  // namespace kwx
