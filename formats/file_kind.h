#pragma once
// What a file is, judged by its content alone: none of the formats has a
// magic number, so each is recognised by header fields that only a file of
// that kind holds in range. The extension plays no part.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

class FileReader;

enum class FileKind {
    KwxLayout,    // a KWX recording or a .kwx0 header file (the same layout; see below)
    KwxCutShort,  // starts like a KWX file header but ends inside its header sections
    Ddt,          // a DDT file
    ChannelFile,  // a per-channel waveform file (.kwx001 ...)
    Unknown,
};

// The bytes needed to tell the kinds apart.
constexpr size_t kFileKindProbeSize = 7504;

// `bytes` holds the first `count` bytes of a file of `length` bytes (count is
// min(length, kFileKindProbeSize)). A .kwx0 header file has the KWX layout;
// only its blocks tell it from a recording (it keeps no spike blocks).
FileKind sniffFileKind(const uint8_t* bytes, size_t count, uint64_t length);

// Reads the probe from an open reader and puts its position back at 0.
// Throws FileError on a device error.
FileKind sniffFileKind(FileReader& file);

// "a DDT file", "a KWX recording", "a per-channel waveform file", ...
std::string fileKindName(FileKind kind);

}  // namespace kwx
