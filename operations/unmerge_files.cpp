/*
 * Takes a merged KWX file apart, writing each session found in it to a file of its own, with
 * timestamps on that session's clock. Control passes from run() to steps(), which surveys the
 * source, checks the output names and then has the sessions written. The survey result drives
 * everything after it: its header sizes the channel headers, its session count feeds the names,
 * and its marker offsets tell the second walk where each session starts and stops. The sessions
 * share one scanner, so they have to be written in the order they lie in the file.
 */
#include "operations/unmerge_files.h"

#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/kwx_format.h"
#include "formats/kwx_output.h"
#include "formats/text_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/ddt_output_names.h"
#include "operations/internal/merge_session_finder.h"
#include "operations/internal/numbered_outputs.h"
#include "operations/internal/outcome.h"
#include "operations/internal/output_guard.h"
#include "operations/internal/progress_reporter.h"
#include "operations/internal/source_kind.h"
#include "operations/merge_sessions.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kwx {
namespace {

constexpr const char* kCannotOpenInput = "Cannot open merged data file '%s'";
constexpr const char* kCannotOpenOutput = "Cannot open unmerged data file '%s'";
constexpr const char* kCannotSplit = "File %s\ncannot be split: %s";
constexpr const char* kCutShort = "File %s\ncannot be split: it ends inside its headers";
constexpr const char* kOutputIsInput =
    "The output file '%s' would overwrite the original KWX file; choose another base output name";
constexpr const char* kErrorReading = "Error reading file %s";
constexpr const char* kFindingSessions = "Finding the sessions";
constexpr const char* kWriting = "Writing %s";

constexpr uint64_t kTimestampMask = (uint64_t{1} << 40) - 1;

// A session's timestamp on its own clock. Merge cut the merged timestamps to
// 40 bits; subtracting modulo 2^40 gives back the file's own 40 bits even
// where the offset carried them past 2^40.
int64_t sessionTicks(int64_t merged, int64_t sessionStart) {
    // With a session start of 2^40 - 10 and a merged timestamp that wrapped round to 5, the
    // difference is 15 - 2^40, and the mask leaves 15.
    return static_cast<int64_t>(static_cast<uint64_t>(wrappingSubtract(merged, sessionStart)) &
                                kTimestampMask);
}

class UnmergeRun {
public:
    UnmergeRun(const UnmergeFilesParams& params, RunEvents& host)
        : p_(params),
          base_(baseNameForRun(params.inputPath, params.baseOutputName)),
          host_(host),
          progress_(host, UnmergeFiles::kProgressRange,
                    ProgressReporter::Dispatch::BeforeEachValue) {}

    RunResult run();

private:
    Outcome steps(bool& copyingBegan);
    Outcome findSessions();
    Outcome checkOutputNames();
    bool readChannelHeaders();
    Outcome writeSessions();
    Outcome writeSession(BlockScanner& scanner, size_t index);
    Outcome copySessionBlocks(BlockScanner& scanner, const MergeSession& session);
    bool stopRequested(uint64_t bytesDone);
    // The names depend on the session count, so this gives the real ones only after findSessions()
    // has filled survey_.
    NumberedOutputs outputNames() const {
        return sessionKwxNames(base_, static_cast<int64_t>(survey_.sessions.size()));
    }
    std::string outputName(size_t index) const {
        return outputNames().name(static_cast<int64_t>(index) + 1);
    }

    // Held by reference: the parameters must outlive the run.
    const UnmergeFilesParams& p_;
    const std::string base_;
    RunEvents& host_;
    ProgressReporter progress_;
    FileReader source_;
    MergeSurvey survey_;
    std::vector<uint8_t> channelHeaders_;  // of every output: the markers' two left out
    // The session being written; a failed or cancelled run removes it.
    std::optional<KwxOutput> output_;
};

RunResult UnmergeRun::run() {
    if (!source_.open(p_.inputPath)) {
        host_.error(formatText(kCannotOpenInput, p_.inputPath.c_str()));
        return RunResult::Failed;
    }
    // A source refused here ends the run before the progress range is set, so the host sees an
    // error but no progress.
    if (checkKwxSource(source_, p_.inputPath, host_, kCutShort) != Outcome::Done) {
        return RunResult::Failed;
    }
    host_.progressRange(0, UnmergeFiles::kProgressRange);
    host_.progress(0);
    // Set through a reference by steps(), so its value survives an exception and CopyingEnds is
    // reported exactly when CopyingBegins was reached.
    bool copyingBegan = false;
    Outcome outcome;
    try {
        outcome = steps(copyingBegan);
    } catch (const FileError& error) {
        host_.error(error.what());  // names the file the system failed
        outcome = Outcome::FileError;
    }
    // An exception skips the reset in writeSession(), so a half-written output may still be held
    // here. It is let go before the host hears that the copying has ended.
    output_.reset();
    host_.progress(0);
    if (copyingBegan) host_.reached(RunPoint::CopyingEnds);
    return resultOf(outcome);
}

// Everything is checked before the first output is created.
Outcome UnmergeRun::steps(bool& copyingBegan) {
    const Outcome found = findSessions();
    if (found != Outcome::Done) return found;
    if (const Outcome named = checkOutputNames(); named != Outcome::Done) return named;
    copyingBegan = true;
    host_.reached(RunPoint::CopyingBegins);
    return writeSessions();
}

Outcome UnmergeRun::findSessions() {
    host_.status(kFindingSessions);
    surveyMergeSessions(source_, survey_,
                        [this](uint64_t position) { return stopRequested(position); });
    switch (survey_.end) {
        case SurveyEnd::Found: return Outcome::Done;
        case SurveyEnd::Cancelled: return Outcome::Cancelled;
        // The reason for a bad block is shown as it stands; the other refusals are wrapped in a
        // message that names the input.
        case SurveyEnd::BadBlock: return stopWith(host_, survey_.reason);
        case SurveyEnd::NotAMerge:
        case SurveyEnd::Refused: break;
    }
    return stopWith(host_, formatText(kCannotSplit, p_.inputPath.c_str(), survey_.reason.c_str()));
}

// This has to come before any output is created, because creating one over the input would destroy
// the data still to be read.
Outcome UnmergeRun::checkOutputNames() {
    const auto clash = OutputGuard({p_.inputPath}).firstNumberedClash(outputNames());
    if (!clash) return Outcome::Done;
    return stopWith(host_, formatText(kOutputIsInput, clash->output.c_str()));
}

// The spike and event channel headers up to the two markers, then the slow ones.
bool UnmergeRun::readChannelHeaders() {
    const KwxFileHeader& h = survey_.header;
    // Negative spike and slow counts are taken as zero. The event count must be at least 2 here,
    // as a smaller one would turn into a huge unsigned size; with 5 event channels, the headers of
    // 3 are kept.
    const uint64_t beforeMarkers =
        kChannelHeaderSize * static_cast<uint64_t>(std::max(0, h.SpikeChannelCount)) +
        kEventChannelHeaderSize * static_cast<uint64_t>(h.EventChannelCount - 2);
    const uint64_t slow =
        kSlowChannelHeaderSize * static_cast<uint64_t>(std::max(0, h.SlowChannelCount));
    channelHeaders_.resize(static_cast<size_t>(beforeMarkers + slow));
    // A recording may have no channel header at all besides the markers.
    const auto readAt = [this](uint64_t offset, uint8_t* into, uint64_t n) {
        if (n == 0) return true;
        source_.seek(offset);
        return source_.read(into, static_cast<size_t>(n)) == n;
    };
    // The two marker headers are the last of the event headers, so the second read starts two
    // event headers past the end of the first. The slow headers then follow directly in memory,
    // giving one run of bytes that suits every output.
    return readAt(kFileHeaderSize, channelHeaders_.data(), beforeMarkers) &&
           readAt(kFileHeaderSize + beforeMarkers + 2 * kEventChannelHeaderSize,
                  channelHeaders_.data() + beforeMarkers, slow);
}

Outcome UnmergeRun::writeSessions() {
    // The walk found them all before: any missing now is a read that came back short.
    if (!readChannelHeaders()) {
        return stopWith(host_, formatText(kErrorReading, p_.inputPath.c_str()));
    }
    const uint64_t firstBlock = survey_.header.dataOffset();
    source_.seek(firstBlock);
    // Each session leaves the scanner just behind its stop marker, and the next block read must be
    // the start marker of the following session. Nothing seeks between sessions, so moving source_
    // elsewhere would break the walk.
    BlockScanner scanner(source_, firstBlock, source_.length());
    for (size_t k = 0; k < survey_.sessions.size(); ++k) {
        const Outcome outcome = writeSession(scanner, k);
        if (outcome != Outcome::Done) return outcome;
    }
    return Outcome::Done;
}

Outcome UnmergeRun::writeSession(BlockScanner& scanner, size_t index) {
    const std::string name = outputName(index);
    host_.status(formatText(kWriting, name.c_str()));
    output_.emplace(OnFailure::Remove, p_.sync);
    if (!output_->create(name)) return stopWith(host_, formatText(kCannotOpenOutput, name.c_str()));
    KwxFileHeader header = survey_.header;
    // Has to match channelHeaders_, which lacks the two marker headers; otherwise the header would
    // announce more channel headers than follow it.
    header.EventChannelCount -= 2;
    output_->writeHeader(header);
    output_->writeSectionBytes(channelHeaders_.data(), channelHeaders_.size());
    output_->beginBlocks();
    const Outcome outcome = copySessionBlocks(scanner, survey_.sessions[index]);
    // A cancelled or failed copy is dropped without finish(), so that OnFailure::Remove applies to
    // it. Sessions already finished stay on disk.
    if (outcome == Outcome::Done) output_->finish();
    output_.reset();
    return outcome;
}

// From the session's FileStart block to its FileStop block, both left out.
Outcome UnmergeRun::copySessionBlocks(BlockScanner& scanner, const MergeSession& session) {
    ScannedBlock block;
    // Made afresh for each session, so that markers nested in one session have no effect on the
    // next.
    SessionNesting nesting;
    bool started = false;
    while (true) {
        // The walk found every block before: one missing now is a read that came back short.
        const bool read = scanner.next(block) == BlockRead::Block;
        // The scanner already stands behind the block, so its length is taken off to get the
        // offset at which the survey recorded the markers.
        const uint64_t offset = scanner.position() - block.byteCount;
        // Besides a missing block, this catches a walk out of step with the survey: one that
        // passes the stop marker without landing on it, or whose first block is not the start
        // marker.
        if (!read || offset > session.stopMarkerOffset ||
            (!started && offset != session.startMarkerOffset)) {
            return stopWith(host_, formatText(kErrorReading, p_.inputPath.c_str()));
        }
        if (offset == session.stopMarkerOffset) return Outcome::Done;
        // Still false for the first block, the start marker, which is thereby passed over and not
        // written.
        if (started) {
            const int64_t ticks = sessionTicks(block.header.timestamp(), session.start);
            // The markers of a merge this session was do not move its LastTimestamp.
            if (nesting.innerMarker(block.header)) {
                output_->writeMarkerBlock(block.header, ticks,
                                          {block.samples(), block.byteCount - kBlockHeaderSize});
            } else {
                output_->writeBlock(block, ticks);
            }
        }
        started = true;
        // The survey has used up the first half of the progress, hence the added file length. In a
        // file of 1000 bytes, position 500 counts as 1500 of 2000, or three quarters.
        if (stopRequested(source_.length() + scanner.position())) return Outcome::Cancelled;
    }
}

// Both walks read the file once: the first half of the progress finds the
// sessions, the second writes them.
bool UnmergeRun::stopRequested(uint64_t bytesDone) {
    // The progress is updated first, and the host is asked about cancelling only when update()
    // returns true.
    return progress_.update(static_cast<double>(bytesDone),
                            2.0 * static_cast<double>(source_.length())) &&
           host_.cancelRequested();
}

}  // namespace

std::string UnmergeFiles::outputName(const std::string& base, int64_t sessionNumber) {
    // The number asked for also serves as the session count, since no survey is at hand to supply
    // the real one.
    return sessionKwxNames(base, sessionNumber).name(sessionNumber);
}

RunResult UnmergeFiles::run(RunEvents& host) {
    return reportRun(host, [&] { return UnmergeRun(params_, host).run(); });
}

}  // namespace kwx
