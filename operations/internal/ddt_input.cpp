/*
 * Reads a DDT header and turns both kinds of failure, a thrown file error and a rejected header,
 * into a shown message and an outcome.
 */
#include "operations/internal/ddt_input.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"

namespace kwx {

Outcome openDdtInput(FileReader& input, const std::string& path, DdtHeader& header,
                     RunEvents& host) {
    DdtHeaderRead read;
    try {
        read = readDdtHeader(input, path);
    } catch (const FileError& error) {
        host.error(error.what());
        return Outcome::FileError;
    }
    if (!read.ok()) return stopWith(host, read.message);
    // The caller's header changes only on success.
    header = read.header;
    return Outcome::Done;
}

}  // namespace kwx
