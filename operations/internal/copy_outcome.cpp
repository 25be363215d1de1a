/*
 * Turns the way a copy ended into a message, a fate for the output and a run result.
 */
#include "operations/internal/copy_outcome.h"

#include "formats/file_error.h"
#include "formats/kwx_output.h"
#include "formats/text_format.h"

namespace kwx {

std::string copyingFailureMessage(const FileError& error, const KwxOutput& output,
                                  const std::string& inputPath) {
    // The output's own state tells which side failed, since reads and writes share one error type.
    if (output.failed()) return error.what();
    return formatText("Error reading file %s", inputPath.c_str());
}

RunResult endOutput(KwxOutput& output, Outcome outcome, RunEvents& host) {
    if (outcome == Outcome::FileError) {
        output.abandon();
        return RunResult::Failed;
    }
    try {
        // A stopped or cancelled copy is finished too.
        output.finish();
    } catch (const FileError& error) {
        host.error(error.what());
        return RunResult::Failed;
    }
    return resultOf(outcome);
}

}  // namespace kwx
