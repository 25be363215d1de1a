/*
 * Passes headers and sections to the output's writer, keeping the last header given: its channel
 * counts decide how much copyChannelSections() copies, so writeHeader() must come first.
 */
#include "kwx_copy_output.h"

#include "partial_output.h"

namespace kwx {

void KwxCopyOutput::writeHeader(const KwxFileHeader& header) {
    header_ = header;
    writeFileHeader(file_.writer(), header);
}

uint64_t KwxCopyOutput::copyChannelSections(FileReader& source) {
    return copyChannelHeaderSections(source, file_.writer(), header_);
}

void KwxCopyOutput::rewriteHeader(const KwxFileHeader& header) {
    header_ = header;
    file_.writer().seek(0);
    writeFileHeader(file_.writer(), header);
}

void KwxCopyOutput::abandon() noexcept { file_.abandon(wholeBlocksLength); }

}  // namespace kwx
