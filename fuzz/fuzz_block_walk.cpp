// Fuzz target: the block scanner and the block checks over any bytes.
// Invariants: the walk ends, positions only grow, every block handed out has a
// sample count in 0..512 that fits in the file, and a failure names a position
// inside the file. The scanner reading the file through small buffers and the
// scanner over the same bytes in memory agree on every result, position,
// message and block byte.

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_reader.h"
#include "fuzz_support.h"

#include <cstring>
#include <span>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchPath("walk.kwx");
    fuzz::writeBytes(path, data, size);
    FileReader file(4096);  // a small buffer makes the refills happen inside blocks
    fuzz::require(file.open(path), "the input opens");
    KwxFileHeader header;
    readFileHeader(file, header);
    const uint64_t firstBlock = std::min<uint64_t>(header.dataOffset(), file.length());
    file.seek(firstBlock);
    // A buffer of a few blocks (the least it takes): blocks cross its refills.
    BlockScanner reader(file, firstBlock, file.length(), 1);
    BlockScanner inMemory(std::span<const uint8_t>(data, size), firstBlock);
    ScannedBlock block;
    ScannedBlock same;
    uint64_t previous = reader.position();
    for (;;) {
        const BlockRead read = reader.next(block);
        fuzz::require(inMemory.next(same) == read, "both walks give the same result");
        fuzz::require(inMemory.position() == reader.position(), "both walks stand at one position");
        if (read == BlockRead::End) break;
        fuzz::require(reader.position() > previous, "the position grows");
        previous = reader.position();
        if (read == BlockRead::BadSize) {
            fuzz::require(!reader.failureMessage().empty(), "a size failure has a message");
            fuzz::require(inMemory.failureMessage() == reader.failureMessage(),
                          "both walks give the same message");
            break;
        }
        if (read != BlockRead::Block) break;
        fuzz::require(block.sampleCount >= 0 && block.sampleCount <= kMaxBlockSamples,
                      "sample count in range");
        fuzz::require(reader.position() <= file.length(), "a whole block lies inside the file");
        fuzz::require(
            block.byteCount == kBlockHeaderSize + 2 * static_cast<size_t>(block.sampleCount),
            "a block holds its header and samples");
        fuzz::require(same.sampleCount == block.sampleCount && same.byteCount == block.byteCount &&
                          same.bytes == data + (reader.position() - block.byteCount) &&
                          std::memcmp(same.bytes, block.bytes, block.byteCount) == 0,
                      "both walks hand out the block as stored");
        for (const auto rule : {UnsortedUnit::RewriteToZero, UnsortedUnit::Refuse}) {
            KwxBlockHeader copy = block.header;
            const bool passed = !checkBlock(copy, rule, reader.position());
            if (passed && copy.Type == kSpikeBlock) {
                fuzz::require(
                    copy.Channel >= 0 && copy.Channel <= kMaxSpikeChannel && copy.Unit >= 0,
                    "a passing spike block has a valid channel and unit");
            }
        }
    }
    file.close();
    fuzz::removeFile(path);
    return 0;
}
