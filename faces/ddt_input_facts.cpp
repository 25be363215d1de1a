/*
 * Reads the channel count and length of a DDT file from its header, with the same zeros whether
 * the read throws or the header is unusable.
 */
#include "faces/ddt_input_facts.h"

#include "formats/ddt_format.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"

namespace kwx {

DdtInput readDdtInput(const std::string& path) {
    try {
        FileReader file(4096);
        const DdtHeaderRead read = readDdtHeader(file, path, true);
        if (!read.ok()) return {};
        return {read.header.ChannelCount, read.header.durationSeconds(read.length)};
    } catch (const FileError&) {
        return {};
    }
}

}  // namespace kwx
