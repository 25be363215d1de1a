#pragma once
// After a cancel: one line that says the run was cancelled
// and what of its outputs stays, read back from the outputs themselves
// ("Cancelled: 'x.kwx' keeps the blocks up to 1288.2 s of 4601.0 s").

#include <string>
#include <vector>

namespace kwx {

// A KWX output cut from a KWX source (subset, channel subset, merge).
std::string kwxCancelReport(const std::string& output, const std::string& source);

// DDT outputs in the order they take the data: `together` when each holds
// the same stretch (one file per channel), otherwise one stretch after the
// other (one file per interval). `sourceSeconds` is the length of the input.
std::string ddtCancelReport(const std::vector<std::string>& outputs, bool together,
                            double sourceSeconds);

// Outputs that stay whole or not at all (the sessions of unmerge, the files
// of the per-channel split): which of them exist.
std::string filesCancelReport(const std::vector<std::string>& outputs, const std::string& remark);

}  // namespace kwx
