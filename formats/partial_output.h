#pragma once
// What a failed write leaves of an output: part of a frame or of a block may
// have reached the disk before the failure. These cut such an output back to
// its last whole frame or block, so that a reader finds a shorter file rather
// than a damaged one. The output must be closed.

#include <cstdint>
#include <string>

namespace kwx {

// Cuts a DDT file to its 432-byte header and the whole frames of frameBytes
// after it. False (and nothing cut) when not even the header is there.
bool cutToWholeFrames(const std::string& path, uint64_t frameBytes);

// Cuts a KWX file after its last whole block. False (and nothing cut) when the
// file does not hold its whole file header and channel-header sections.
bool cutToWholeBlocks(const std::string& path);

}  // namespace kwx
