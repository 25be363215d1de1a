#include "operations/ddt_input.h"

#include "formats/file_error.h"
#include "formats/file_reader.h"

namespace kwx {

std::optional<DdtHeader> openDdtInput(FileReader& input, const std::string& path,
                                      OperationHost& host) {
    DdtHeaderRead read;
    try {
        read = readDdtHeader(input, path);
    } catch (const FileError& error) {
        host.showMessage(error.what());
        return std::nullopt;
    }
    if (!read.ok()) {
        host.showMessage(read.message);
        return std::nullopt;
    }
    return read.header;
}

}  // namespace kwx
