/*
 * Opens a recording, reads its headers in file order and leaves the reader at the first block,
 * ready for a scan. Failures of opening, reading or length all leave as ReadFailure.
 */
#include "python/src/recording_walk.h"

namespace kwx::python {

RecordingHeaders readRecordingHeaders(FileReader& file, const std::string& path) {
    RecordingHeaders headers;
    try {
        if (!file.openShared(path)) throw ReadFailure(cannotOpenOriginalMessage(path));
        headers.fileLength = file.length();
        if (!readFileHeader(file, headers.header)) {
            throw readFailureIn(path, fileHeaderCutShortProblem());
        }
        readChannelHeaderSections(file, headers.header, headers.eventChannels,
                                  headers.slowChannels);
        headers.firstBlock = headers.header.dataOffset();
        // An offset equal to the file length is accepted: such a recording has complete headers
        // and no blocks.
        if (headers.firstBlock > headers.fileLength) {
            throw readFailureIn(
                path, channelHeadersCutShortProblem(headers.firstBlock, headers.fileLength));
        }
        file.seek(headers.firstBlock);
    } catch (const FileError& error) {
        throw ReadFailure(error.what());
    }
    return headers;
}

}  // namespace kwx::python
