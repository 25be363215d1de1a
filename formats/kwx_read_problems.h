#pragma once
// What is wrong with a KWX recording where reading it stops early: the
// sentences the survey lists and every reader of the records reports alike.
// The block checks' own messages are in block_checks.h and block_scanner.h.

#include "kwx_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kwx {

// "Cannot open original data file '%s'": an input that does not open.
std::string cannotOpenOriginalMessage(const std::string& path);

std::string fileHeaderCutShortProblem();
std::string channelHeadersCutShortProblem(uint64_t announcedBytes, uint64_t fileLength);
std::string lastBlockCutShortProblem(uint64_t fileLength);

// Reads the event and slow channel headers after the file header, skipping
// the opaque spike channel headers; stops at the first one the file cuts short.
void readChannelHeaderSections(FileReader& source, const KwxFileHeader& header,
                               std::vector<KwxEventChannelHeader>& eventChannels,
                               std::vector<KwxSlowChannelHeader>& slowChannels);

}  // namespace kwx
