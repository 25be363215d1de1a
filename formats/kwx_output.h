#pragma once
// A KWX file being written: the file header (its count tables cleared), the
// channel-header sections, then data blocks, each counted into the tables as
// it is written. finish() sets LastTimestamp to the largest block timestamp
// + 1, rewrites the header at offset 0 and closes.
//
// The life and the policies are those of every output (output_file.h). For a
// KWX output "whole" is the whole blocks that reached the disk under a header
// that counts exactly those: after a failed write of this output they are
// recounted from the disk and a block cut by the failure is cut off; after
// any other failure (an input's, a check's) the blocks counted are the blocks
// on disk. An output without its whole header sections (beginBlocks() not
// reached), or one whose repair fails too, has nothing whole.
//
//   KwxOutput out(OnFailure::KeepWhole, sync);
//   if (!out.create(path)) ...                    // exclusive, truncating
//   out.writeHeader(sourceHeader);
//   out.copyChannelSections(source);              // or the sections piece by piece
//   out.beginBlocks();
//   out.writeBlock(block, ticks, samples);        // as often as there are blocks
//   out.finish();
//
// Blocks that a BlockScanner hands out of a source file may be passed on with
// their scanner (passBlock): those that come out byte for byte as stored are
// not handled one by one. A run of them is kept as a range of the source.
// While its bytes are in the scanner's buffer it is written from there: when
// a block that does not join it comes, and just before the scanner refills
// (the output sets the scanner's beforeRefill for that). Otherwise it is
// copied inside the kernel: by flushBlocks(), finish() and abandon(), and
// before a block written without its scanner. The source must stay open until
// then. In tmpfs and on ext4 the kernel's copy costs more than a write of
// bytes the walk has read anyway, so mostly only the last run of a walk goes
// that way.
//
// Every call that writes throws FileError when the system fails; the output
// then remembers that its own write failed (see failed()).

#include "block_scanner.h"
#include "kwx_format.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kwx {

class FileReader;

class KwxOutput {
public:
    static constexpr uint64_t kDefaultCopyRunLimit = 1 << 20;

    explicit KwxOutput(OnFailure onFailure, Sync sync = Sync::Off,
                       uint64_t copyRunLimit = kDefaultCopyRunLimit)
        : file_(onFailure, sync), copyRunLimit_(copyRunLimit) {}
    ~KwxOutput() { abandon(); }
    KwxOutput(const KwxOutput&) = delete;
    KwxOutput& operator=(const KwxOutput&) = delete;

    // Creates (or truncates) the file once it is held exclusively; false when it
    // cannot be. An output that may keep whole blocks is opened read-write, for
    // the recount.
    bool create(const std::string& path);
    const std::string& path() const { return file_.path(); }
    // True once a read or write of this file itself has failed.
    bool failed() const { return failed_; }

    // Writes `header` with its count tables cleared, as a placeholder.
    void writeHeader(const KwxFileHeader& header);
    // The header as it will be rewritten; fields other than the count tables
    // and LastTimestamp may be changed before finish().
    KwxFileHeader& header() { return header_; }

    // Copies the channel-header sections the header announces from `source`,
    // standing after its file header; what it holds when it ends early.
    // Returns the source offset of its first data block.
    uint64_t copyChannelSections(FileReader& source);
    // The sections piece by piece, for an output whose sections differ from
    // its source's. copySectionBytes is false when the source ends first.
    bool copySectionBytes(FileReader& source, uint64_t n);
    void writeSectionBytes(const void* data, size_t n);
    // The header sections are complete and on disk: from here on the output
    // has whole headers, worth keeping under the KeepWhole policies.
    void beginBlocks();

    // Stamps the block with the low 40 bits of `ticks`, counts it and writes it
    // with its samples (2 bytes each, as stored). The full value of `ticks`
    // takes part in the largest timestamp.
    void writeBlock(KwxBlockHeader block, int64_t ticks, std::span<const uint8_t> sampleBytes);
    // Likewise for a marker laid among the blocks, which does not move the
    // largest timestamp: LastTimestamp follows the data, not the markers.
    void writeMarkerBlock(KwxBlockHeader block, int64_t ticks,
                          std::span<const uint8_t> sampleBytes);
    // A block as the scanner found it (its header possibly changed since).
    void writeBlock(const ScannedBlock& block, int64_t ticks) {
        writeBlock(block.header, ticks,
                   {block.samples(), 2 * static_cast<size_t>(block.sampleCount)});
    }
    // The same for the block `scanner` has just handed out: written as
    // writeBlock does, but when the stamped block equals the stored one it
    // joins the run of blocks passed on from the scanner's source. The output
    // sets the scanner's beforeRefill for that, so the scanner must not read
    // on once the output is gone.
    void passBlock(const ScannedBlock& block, int64_t ticks, BlockScanner& scanner);
    // Whole blocks `scanner` holds (BlockScanner::held()), byte for byte as
    // stored, that the walk has counted into header() and seen with
    // seeTimestamp() itself: they join the run of passed blocks as passBlock
    // would join them one by one. `bytes` lies in held.bytes.
    void passHeldBlocks(const BlockScanner::Held& held, const uint8_t* bytes, size_t n,
                        BlockScanner& scanner);
    // Whole blocks in memory, changed from the source's (restamped), that the
    // walk has counted into header() and seen with seeTimestamp(): written as
    // they are, after the waiting run.
    void writeCountedBlocks(const uint8_t* bytes, size_t n);
    // A block timestamp the walk accounts for (with passHeldBlocks, writeCountedBlocks).
    void seeTimestamp(int64_t ticks) { largest_.see(ticks); }
    // Copies the run of passed blocks that is still waiting; call it before
    // the source closes.
    void flushBlocks();
    int64_t largestTimestamp() const { return largest_.value(); }

    // Puts the last blocks on disk, rewrites the header for the blocks written
    // and closes. When the blocks fail to reach the disk the policy applies as
    // after any failed write; when the header fails, the output has nothing
    // whole (its header would not match). Either way the FileError is passed
    // on. After an earlier failed write it is the same as abandon().
    void finish();
    // Applies the failure policy now; never throws. Nothing happens once the
    // output is finished or abandoned, and nothing but the closing once kept.
    void abandon() noexcept;
    // From here on the file stays as it stands, whatever the policy: for a
    // run that stops before it writes anything but promises its empty output.
    void keep() { file_.keep(); }

private:
    template <class Write>
    void guarded(Write&& write);
    void put(const KwxBlockHeader& block, std::span<const uint8_t> sampleBytes);
    // Writes the waiting run from the scanner's buffer, which still holds it
    // (the scanner's beforeRefill).
    void writeHeldRun();
    // Adds n stored bytes of whole, counted blocks to the waiting run.
    void joinRun(FileReader* source, uint64_t offset, const uint8_t* bytes, size_t n,
                 uint32_t bufferGeneration, BlockScanner& scanner);
    // A source range of whole blocks, counted already, not yet written.
    struct CopyRun {
        FileReader* source = nullptr;
        uint64_t offset = 0;
        uint64_t length = 0;
        const uint8_t* bytes = nullptr;  // the run in the scanner's buffer, while it is whole there
        uint32_t bufferGeneration = 0;
    };
    // Ends the run: written from memory when its bytes are still where the
    // scanner handed them out (bufferGeneration unchanged), else copied.
    void endRun(uint32_t bufferGeneration);
    bool keepWholeBlocks() noexcept;
    void discard() noexcept;

    OutputFile file_;
    uint64_t copyRunLimit_;
    CopyRun run_;
    const BlockScanner* hookedScanner_ = nullptr;  // whose beforeRefill calls writeHeldRun
    KwxFileHeader header_;
    LargestTimestamp largest_;
    uint64_t firstBlock_ = 0;
    bool blocksBegun_ = false;
    bool failed_ = false;
    // A run of passed blocks failed to reach the disk whole: the blocks on disk
    // are recounted, as after a failed write.
    bool runLost_ = false;
};

}  // namespace kwx
