// Fuzz target: telling a file's kind by its content, and the first check of
// every run on a source, on any bytes.
// Invariants: the kind is the same from memory and through the reader; a
// file taken for a DDT file has a header the DDT functions accept; one taken
// for the KWX layout holds its whole header sections; the KWX source check
// passes exactly when the header sections are whole and the bytes are not
// taken for a DDT or channel file, and it leaves the reader at the start.

#include "formats/ddt_format.h"
#include "formats/file_kind.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "fuzz_support.h"
#include "operations/internal/source_kind.h"

#include <algorithm>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchPath("source.kwx");
    fuzz::writeBytes(path, data, size);

    const FileKind fromMemory =
        sniffFileKind(data, std::min(size, kFileKindProbeSize), static_cast<uint64_t>(size));
    FileReader file(4096);
    fuzz::require(file.open(path), "the file opens");
    fuzz::require(sniffFileKind(file) == fromMemory, "memory and reader agree on the kind");
    fuzz::require(file.position() == 0, "the sniff puts the reader back at the start");

    if (fromMemory == FileKind::Ddt) {
        FileReader ddt(4096);
        // Beside the reader above, which holds the file.
        fuzz::require(readDdtHeader(ddt, path, true).ok(),
                      "a file taken for DDT has a usable header");
    }
    KwxFileHeader header;
    const bool wholeHeader = readFileHeader(file, header);
    const bool wholeSections = wholeHeader && header.dataOffset() <= size;
    if (fromMemory == FileKind::KwxLayout) {
        fuzz::require(wholeSections, "the KWX layout has its whole header sections");
    }

    file.seek(0);
    RunEvents quiet;
    const bool accepted = checkKwxSource(file, path, quiet) == Outcome::Done;
    const bool otherKind = fromMemory == FileKind::Ddt || fromMemory == FileKind::ChannelFile;
    fuzz::require(accepted == (wholeSections && !otherKind),
                  "a KWX source passes exactly when whole and not another kind");
    fuzz::require(file.position() == 0, "the check leaves the reader at the start");
    return 0;
}
