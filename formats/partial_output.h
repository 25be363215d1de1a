#pragma once
// What a failed write leaves of an output: part of a frame, a block or a
// record may have reached the disk before the failure. These find where the
// whole part of such a closed file ends, so that it can be cut back there
// (OutputFile) and a reader finds a shorter file rather than a damaged one.

#include <cstdint>
#include <optional>
#include <string>

namespace kwx {

// A DDT file's 432-byte header and the whole frames of frameBytes after it;
// nothing when not even the header is there.
std::optional<uint64_t> wholeFramesLength(const std::string& path, uint64_t frameBytes);

// A KWX file up to the end of its last whole block; nothing when the file does
// not hold its whole file header and channel-header sections.
std::optional<uint64_t> wholeBlocksLength(const std::string& path);

// A channel file's header and its whole waveform records of recordSize bytes,
// at most `records` of them (what follows them is list entries); nothing when
// not even the header is there.
std::optional<uint64_t> wholeRecordsLength(const std::string& path, uint64_t recordSize,
                                           uint64_t records);

}  // namespace kwx
