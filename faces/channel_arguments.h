#pragma once
// Spike channels as the command line takes them: "--channels A-B" and
// "--channel-list 1-4,7". Every channel lies in 1..128 and every range runs
// upwards; a value that breaks this is refused with each bad entry named.
// The dialogs keep their own list rules; the command line hands the run a
// list of plain numbers.

#include "faces/argument_checks.h"

#include <cstdint>
#include <string>

namespace kwx {

// "A-B", or a single channel "A".
ArgumentProblem parseChannelRange(const std::string& option, const std::string& text, int32_t& from,
                                  int32_t& to);

// Entries separated by commas, spaces or newlines, each a channel or a range
// "A-B"; `listText` becomes the channels one by one ("1,2,3,4,7").
ArgumentProblem expandChannelList(const std::string& option, const std::string& text,
                                  std::string& listText);

}  // namespace kwx
