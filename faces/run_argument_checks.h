#pragma once
// The checks of a run's parameters that come before the run, one per kind of
// run that has them: first the values that mean nothing whatever the file,
// then what the file must allow. Nothing when the run may go ahead (the run
// itself then says what is wrong with a file it cannot read).

#include "faces/argument_checks.h"
#include "operations/run_events.h"

#include <optional>
#include <string>

namespace kwx {

struct SaveSubsetParams;
struct ChannelSubsetParams;

// `toGiven`: the range has an end of its own (without it, it runs to the end of the file).
ArgumentProblem checkSubsetArguments(const SaveSubsetParams& params, bool toGiven);
// A start before the file's end and the event channels named.
ArgumentProblem checkChannelSubsetArguments(const ChannelSubsetParams& params);
// The seconds per file of the split by time.
ArgumentProblem checkSplitSeconds(double seconds);

// The seconds per file the split by time gets, after the seconds rule against
// the file's total length (kept as a float, as in the dialog); a length above
// the total sends a notice and the run goes on with the whole file. Nothing
// when the file is refused, with the error sent to `events`.
std::optional<float> splitSecondsForRun(const std::string& inputPath, double entered,
                                        RunEvents& events);

}  // namespace kwx
