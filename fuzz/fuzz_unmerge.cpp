// Fuzz target: unmerge. Mostly the input is cut in two at a fuzzed point and
// the two recordings are merged with markers (fuzzed gap, "the first file
// again as a third") before the merged file is split again, so that most runs
// reach the sessions; sometimes the fuzzed bytes themselves are the merged file.
// Invariants: no input changes; every output left is a whole KWX file with
// count tables matching its blocks and LastTimestamp at most the largest
// block timestamp + 1 (a copied marker of an inner merge does not move it);
// a completed run leaves one output per session and no more; a merge of files
// without events on channels 200 and 201 splits into as many files as it
// merged, each with the blocks of its file.

#include "fuzz_support.h"
#include "operations/merge_files.h"
#include "operations/unmerge_files.h"

#include <algorithm>
#include <vector>

using namespace kwx;

namespace {

// The whole blocks of a recording, as the merge copies them, and whether
// any is an event on a marker channel.
struct Blocks {
    uint64_t count = 0;
    bool markerEvents = false;
};

Blocks blocksOf(const std::string& path) {
    const std::vector<uint8_t> bytes = fuzz::readBytes(path);
    Blocks blocks;
    if (bytes.size() < kFileHeaderSize) return blocks;
    uint64_t at = KwxFileHeader::decode(bytes.data()).dataOffset();
    while (at + kBlockHeaderSize <= bytes.size()) {
        const KwxBlockHeader block = KwxBlockHeader::decode(bytes.data() + at);
        at +=
            kBlockHeaderSize + 2 * static_cast<uint64_t>(std::max(block.declaredSampleCount(), 0));
        if (at > bytes.size()) break;
        ++blocks.count;
        if (block.Type == kEventBlock && (block.Channel == 200 || block.Channel == 201)) {
            blocks.markerEvents = true;
        }
    }
    return blocks;
}

void checkOutputs(const std::string& base, RunResult result, const std::vector<Blocks>& files) {
    uint64_t outputs = 0;
    for (int64_t k = 1;; ++k) {
        const fuzz::KwxOutputCheck out = fuzz::checkKwxOutput(UnmergeFiles::outputName(base, k));
        if (!out.exists) break;
        ++outputs;
        fuzz::require(out.blocksWellFormed, "an output holds whole, valid blocks");
        fuzz::require(out.countsMatch, "the count tables match the blocks written");
        fuzz::require(out.lastTimestamp <= static_cast<double>(out.largestWritten) + 1.0,
                      "LastTimestamp lies at most one past the largest block");
        if (!files.empty() && static_cast<size_t>(k) <= files.size()) {
            fuzz::require(out.blocks == files[static_cast<size_t>(k) - 1].count,
                          "each output holds the blocks of its file");
        }
    }
    fuzz::require(fuzz::scratchFilesStartingWith("unmerge-out").size() == outputs,
                  "outputs are numbered from 1 without a hole");
    if (result == RunResult::Completed && !files.empty()) {
        fuzz::require(outputs == files.size(), "one output per merged file");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ParamReader params(data, size);
    const uint32_t cut = static_cast<uint32_t>(params.int32());
    const uint8_t flags = params.byte();
    const bool fuzzedMerge = (flags & 7) == 0;
    const bool firstAgain = (flags >> 3) & 1;

    const std::string merged = fuzz::scratchPath("unmerge-merged.kwx");
    const std::string a = fuzz::scratchPath("unmerge-a.kwx");
    const std::string b = fuzz::scratchPath("unmerge-b.kwx");
    std::vector<Blocks> files;  // when the merge had no markers of its own in its files
    if (fuzzedMerge) {
        fuzz::writeBytes(merged, data, size);
    } else {
        const size_t firstSize = size == 0 ? 0 : cut % (size + 1);
        fuzz::writeBytes(a, data, firstSize);
        fuzz::writeBytes(b, data + firstSize, size - firstSize);
        MergeFilesParams m{{a, b}, merged, (flags >> 4) & 3, true};
        if (firstAgain) m.inputPaths.push_back(a);
        RunEvents quiet;
        if (MergeFiles(m).run(quiet) != RunResult::Completed) return 0;
        for (const std::string& input : m.inputPaths) files.push_back(blocksOf(input));
        if (std::any_of(files.begin(), files.end(),
                        [](const Blocks& f) { return f.markerEvents; })) {
            files.clear();
        }
    }
    const auto before = fuzz::readBytes(merged);

    const std::string base = fuzz::scratchPath("unmerge-out");
    RunEvents host;
    const RunResult result = UnmergeFiles({merged, base}).run(host);

    fuzz::require(fuzz::readBytes(merged) == before, "the merged file is unchanged");
    if (!files.empty()) {
        fuzz::require(result == RunResult::Completed, "a merge of plain files splits");
    }
    checkOutputs(base, result, files);
    fuzz::removeScratchFilesStartingWith("unmerge-");
    return 0;
}
