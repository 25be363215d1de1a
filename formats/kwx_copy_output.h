#pragma once
// A KWX file made of another's bytes as they are stored: a file header given
// whole, then channel-header sections and blocks appended as they come.
// Nothing is counted or restamped: the header says what the caller makes it
// say (the stripped output of the extraction keeps its source's counts; the
// header file of the channel files is rewritten with those of the whole
// input before it is finished).
//
// The life and the policies are those of every output (output_file.h). For
// this output "whole" is its file header and channel-header sections and the
// whole blocks after them, under the header as it was written.
//
//   KwxCopyOutput out(OnFailure::KeepWholeOrEmpty);
//   if (!out.create(path)) ...
//   out.writeHeader(header);
//   out.copyChannelSections(source);
//   out.write(block.bytes, block.byteCount);      // as often as there are blocks
//   out.finish();
//
// Every call that writes throws FileError when the system fails.

#include "kwx_format.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwx {

class FileReader;

class KwxCopyOutput {
public:
    explicit KwxCopyOutput(OnFailure onFailure, Sync sync = Sync::Off) : file_(onFailure, sync) {}
    ~KwxCopyOutput() { abandon(); }
    KwxCopyOutput(const KwxCopyOutput&) = delete;
    KwxCopyOutput& operator=(const KwxCopyOutput&) = delete;

    // Creates (or truncates) the file once it is held exclusively; false when it cannot be.
    bool create(const std::string& path) { return file_.create(path); }
    const std::string& path() const { return file_.path(); }

    // The file header as given, count tables and all.
    void writeHeader(const KwxFileHeader& header);
    // Copies the channel-header sections that the header written announces
    // from `source`, standing after its file header; what it holds when it
    // ends early. Returns the source offset after the sections.
    uint64_t copyChannelSections(FileReader& source);
    // Appends bytes as they are stored (a whole block, say).
    void write(const void* data, size_t n) { file_.writer().write(data, n); }
    // Appends runs of whole blocks as they are stored (FileWriter::writeRuns).
    void writeRuns(std::span<const WritePiece> runs) { file_.writer().writeRuns(runs); }

    // Writes `header` over the file header, for the end of a run: what comes
    // next is finish() (a write would go right after the header).
    void rewriteHeader(const KwxFileHeader& header);
    // The length of the file with everything written so far.
    uint64_t length() { return file_.writer().length(); }

    // Closes the file, which stays; throws FileError when its last bytes fail
    // to reach the disk, and the policy then applies.
    void finish() { file_.finish(); }
    // Closes without reporting errors and applies the policy; the destructor
    // does this for an output that was not finished.
    void abandon() noexcept;

private:
    OutputFile file_;
    KwxFileHeader header_;
};

}  // namespace kwx
