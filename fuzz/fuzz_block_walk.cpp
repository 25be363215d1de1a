// Fuzz target: the block reader and the block checks over any bytes.
// Invariants: the walk ends, positions only grow, every block handed out has a
// sample count in 0..512 that fits in the file, and a failure names a position
// inside the file.

#include "formats/block_checks.h"
#include "formats/block_reader.h"
#include "formats/file_reader.h"
#include "fuzz_support.h"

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
    BlockReader reader(file, firstBlock, file.length());
    KwxBlock block;
    uint64_t previous = reader.position();
    for (;;) {
        const BlockRead read = reader.next(block);
        if (read == BlockRead::End) break;
        fuzz::require(reader.position() > previous, "the position grows");
        previous = reader.position();
        if (read == BlockRead::BadSize) {
            fuzz::require(!reader.failureMessage().empty(), "a size failure has a message");
            break;
        }
        if (read != BlockRead::Block) break;
        fuzz::require(block.sampleCount >= 0 && block.sampleCount <= kMaxBlockSamples,
                      "sample count in range");
        fuzz::require(reader.position() <= file.length(), "a whole block lies inside the file");
        for (const auto rule : {UnsortedUnit::RewriteToZero, UnsortedUnit::Refuse}) {
            KwxBlockHeader copy = block.header;
            const bool passed = !checkBlock(copy, rule, reader.position());
            if (passed && copy.Type == kSpikeBlock) {
                fuzz::require(copy.Channel >= 0 && copy.Channel <= kMaxSpikeChannel && copy.Unit >= 0,
                              "a passing spike block has a valid channel and unit");
            }
        }
    }
    file.close();
    fuzz::removeFile(path);
    return 0;
}
