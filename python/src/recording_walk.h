#pragma once
// One pass over a KWX recording for the readers: the headers, then every
// block in file order with the checks the survey behind `info` applies
// (unit -1 read as unit 0). Whatever makes the survey stop early stops the
// walk with a ReadFailure in the survey's words.

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_read_problems.h"
#include "python/src/read_failure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx::python {

struct RecordingHeaders {
    uint64_t fileLength = 0;
    KwxFileHeader header;
    std::vector<KwxEventChannelHeader> eventChannels;
    std::vector<KwxSlowChannelHeader> slowChannels;
    uint64_t firstBlock = 0;
};

// Opens the file (shared, as the survey does) and reads its headers; leaves
// it at the first block. Throws ReadFailure.
RecordingHeaders readRecordingHeaders(FileReader& file, const std::string& path);

// Calls visit(const ScannedBlock&) for every block that passes the checks.
template <class Visit>
RecordingHeaders walkRecording(const std::string& path, Visit&& visit) {
    FileReader file(64 * 1024);  // the scanner reads in large pieces into its own buffer
    RecordingHeaders headers = readRecordingHeaders(file, path);
    try {
        BlockScanner scanner(file, headers.firstBlock, headers.fileLength);
        ScannedBlock block;
        while (true) {
            const BlockRead read = scanner.next(block);
            if (read == BlockRead::End) break;
            if (read == BlockRead::BadSize) throw readFailureIn(path, scanner.failureMessage());
            if (read != BlockRead::Block) {
                throw readFailureIn(path, lastBlockCutShortProblem(headers.fileLength));
            }
            if (auto problem =
                    checkBlock(block.header, UnsortedUnit::RewriteToZero, scanner.position())) {
                throw readFailureIn(path, *problem);
            }
            visit(static_cast<const ScannedBlock&>(block));
        }
    } catch (const FileError& error) {
        throw ReadFailure(error.what());
    }
    return headers;
}

}  // namespace kwx::python
