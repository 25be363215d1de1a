#pragma once
// The one rule of the dialogs for an empty input path. The dialogs whose
// output names come from the input (channel files, the two DDT splits, unmerge) start
// no run and say nothing: there is no name to derive the outputs from. The
// other dialogs pass the empty path to their run, which says which file it
// cannot open.

#include <string>

namespace kwx {

inline bool startsNoRun(const std::string& inputPath) { return inputPath.empty(); }

}  // namespace kwx
