// Fuzz target: extract the continuous channels of a fuzzed recording to DDT,
// with and without the stripped KWX output.
// Invariants: the input keeps every byte; the DDT output exists and is empty
// (a refused input) or a 432-byte header of 1 to 64 channels followed by as
// many whole frames as the run reports; the stripped output, when there is
// any, is the input's header with SlowChannelCount 0, the input's spike and
// event channel headers, then whole, valid blocks none of which is continuous.

#include "formats/byte_order.h"
#include "fuzz_support.h"
#include "operations/extract_cont_to_ddt.h"

#include <cstring>

using namespace kwx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    const bool writeStripped = params.byte() & 1;
    const std::string input = fuzz::scratchPath("extract-in.kwx");
    const std::string ddtOutput = fuzz::scratchPath("extract-out.ddt");
    const std::string strippedOutput = fuzz::scratchPath("extract-stripped.kwx");
    ExtractContToDdtParams p;
    p.inputPath = input;
    p.ddtOutputPath = ddtOutput;
    if (writeStripped) p.strippedOutputPath = strippedOutput;
    fuzz::writeBytes(input, data, size);

    RunEvents host;
    ExtractContToDdt extraction(p);
    extraction.run(host);

    fuzz::require(fuzz::sameBytes(input, data, size), "the input is unchanged");
    const fuzz::DdtOutputCheck ddt = fuzz::checkDdtOutput(ddtOutput);
    fuzz::require(ddt.exists, "the DDT output is created");
    if (ddt.size > 0) {
        fuzz::require(ddt.wellFormed, "the DDT output is a header and whole frames");
        fuzz::require(ddt.header.ChannelCount >= 1 && ddt.header.ChannelCount <= 64,
                      "1 to 64 DDT channels");
        fuzz::require(ddt.header.DataOffset == 432 && ddt.header.Version == 102,
                      "the DDT header says where the frames start");
        fuzz::require(ddt.frames == extraction.framesWritten(), "every frame reported is there");
    }

    if (writeStripped) {
        const std::vector<uint8_t> stripped = fuzz::readBytes(strippedOutput);
        if (!stripped.empty()) {
            fuzz::require(size >= kFileHeaderSize && stripped.size() >= kFileHeaderSize,
                          "the stripped output starts with a whole header");
            std::vector<uint8_t> expected(data, data + kFileHeaderSize);
            storeI32(expected.data() + 148, 0);
            fuzz::require(std::memcmp(stripped.data(), expected.data(), kFileHeaderSize) == 0,
                          "the stripped header is the input's with SlowChannelCount 0");
            const KwxFileHeader header = KwxFileHeader::decode(stripped.data());
            const uint64_t sections = header.dataOffset() - kFileHeaderSize;
            const uint64_t copied = std::min<uint64_t>(sections, stripped.size() - kFileHeaderSize);
            fuzz::require(
                std::memcmp(stripped.data() + kFileHeaderSize, data + kFileHeaderSize, copied) == 0,
                "the spike and event channel headers are copied unchanged");
            const fuzz::KwxOutputCheck out = fuzz::checkKwxOutput(strippedOutput);
            fuzz::require(out.blocksWellFormed, "the stripped output holds whole, valid blocks");
            fuzz::require(out.continuousBlocks == 0, "the stripped output has no continuous block");
        }
    }
    fuzz::removeFile(ddtOutput);
    fuzz::removeFile(strippedOutput);
    return 0;
}
