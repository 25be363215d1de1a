/*
 * Opens a DDT input and hands back its header; a thrown FileError and a header that fails its
 * checks both become a shown message and an empty result.
 */
#include "operations/ddt_input.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"

namespace kwx {

std::optional<DdtHeader> openDdtInput(FileReader& input, const std::string& path,
                                      RunEvents& host) {
    DdtHeaderRead read;
    try {
        read = readDdtHeader(input, path);
    } catch (const FileError& error) {
        host.message(error.what());
        return std::nullopt;
    }
    if (!read.ok()) {
        host.message(read.message);
        return std::nullopt;
    }
    return read.header;
}

}  // namespace kwx
