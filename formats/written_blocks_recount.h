#pragma once
// After a failed write the blocks that reached the disk are the only truth
// about an output: this walks them, cuts off a block the failure left
// incomplete, and recounts the header tables from what remains, so that the
// header written at the end matches the blocks in the file.

#include "kwx_format.h"

#include <cstdint>

namespace kwx {

class FileWriter;

// The output must be open read-write. Resets the counts of `header`, counts
// every whole block from firstBlockOffset to the end of the file, truncates the
// file after the last whole block, and returns the largest timestamp found.
LargestTimestamp recountWrittenBlocks(FileWriter& output, KwxFileHeader& header,
                                      uint64_t firstBlockOffset);

}  // namespace kwx
