/*
 * Splits a merged recording into its sessions in one forward pass over the blocks. The survey
 * checks the file header and the last two event channel headers, then hands each block that passes
 * its checks to the finder, which opens a session at a start marker and closes it at the matching
 * stop marker. finish() has to follow the last block, since only then does an unclosed session
 * show. The sessions reach the survey only after the whole walk succeeds.
 */
#include "operations/merge_sessions.h"

#include "formats/block_checks.h"
#include "formats/block_scanner.h"
#include "formats/file_error.h"
#include "formats/file_reader.h"
#include "formats/text_format.h"
#include "operations/internal/merge_session_finder.h"
#include "operations/merge_files.h"

#include <algorithm>

namespace kwx {
namespace {

constexpr const char* kCannotOpen = "cannot be opened";
constexpr const char* kHeadersCutShort = "it ends inside its headers";
constexpr const char* kNoMarkerChannels =
    "it has no FileStart and FileStop event channels: it is not a merged file with markers";
constexpr const char* kOutsideSessions =
    "the block at file position %.0f lies outside the FileStart and FileStop events of the "
    "merge";
constexpr const char* kUnclosed = "the FileStart event at file position %.0f has no FileStop";
constexpr const char* kNoSessions = "it holds no FileStart event";
constexpr const char* kStepChanges =
    "the FileStart event at file position %.0f does not follow its FileStop by the same gap "
    "as the other files";

// Keeps the low 40 bits of a difference, so a step across the timestamp wrap stays correct.
constexpr uint64_t kTimestampMask = (uint64_t{1} << 40) - 1;

bool isMarker(const KwxBlockHeader& block, int16_t channel) {
    return block.Type == kEventBlock && block.Channel == channel;
}

bool isMarkerHeader(const KwxEventChannelHeader& header, int32_t channel, const char* name) {
    return header.Channel == channel && header.name() == name;
}

// The last two event channel headers, when the merge added them.
bool endsInMarkerChannels(FileReader& source, const KwxFileHeader& header) {
    // Also keeps the count minus two below from going negative before its cast to unsigned.
    if (header.EventChannelCount < 2) return false;
    // With three event channels this skips the file header, the spike headers and one event
    // header. A negative spike count is taken as zero, as its cast would give a huge offset.
    const uint64_t lastTwo =
        kFileHeaderSize +
        kChannelHeaderSize * static_cast<uint64_t>(std::max(0, header.SpikeChannelCount)) +
        kEventChannelHeaderSize * static_cast<uint64_t>(header.EventChannelCount - 2);
    uint8_t bytes[2 * kEventChannelHeaderSize];
    source.seek(lastTwo);
    if (source.read(bytes, sizeof bytes) < sizeof bytes) return false;
    return isMarkerHeader(KwxEventChannelHeader::decode(bytes), MergeFiles::kFileStartChannel,
                          "FileStart") &&
           isMarkerHeader(KwxEventChannelHeader::decode(bytes + kEventChannelHeaderSize),
                          MergeFiles::kFileStopChannel, "FileStop");
}

}  // namespace

// True only for the outer pair of a nest: start, start, stop, stop gives true, false, false, true.
// A stop at depth zero is not counted, so the depth cannot go negative.
bool SessionNesting::innerMarker(const KwxBlockHeader& block) {
    if (isMarker(block, MergeFiles::kFileStartChannel)) return ++depth_ == 1;
    if (isMarker(block, MergeFiles::kFileStopChannel) && depth_ > 0) return --depth_ == 0;
    return false;
}

std::optional<std::string> MergeSessionFinder::take(const KwxBlockHeader& block, uint64_t offset) {
    if (!inSession_) return open(block, offset);
    MergeSession& session = sessions_.back();
    // The level is tested before innerMarker() counts this block; the other way round, the stop of
    // a copied pair could close the session.
    if (isMarker(block, MergeFiles::kFileStopChannel) && nesting_.atSessionLevel()) {
        inSession_ = false;
        session.stopMarkerOffset = offset;
        session.stop = block.timestamp();
        return std::nullopt;
    }
    nesting_.innerMarker(block);  // a copied pair of an inner merge is data of this session
    ++session.blockCount;
    return std::nullopt;
}

std::optional<std::string> MergeSessionFinder::open(const KwxBlockHeader& block, uint64_t offset) {
    if (!isMarker(block, MergeFiles::kFileStartChannel)) {
        return formatText(kOutsideSessions, static_cast<double>(offset));
    }
    // The first session has no stop before it, so the second sets the step and later ones must
    // match it. A stop at 2^40 - 1 and a start at 39998 give 39999.
    if (!sessions_.empty()) {
        const int64_t step = static_cast<int64_t>((static_cast<uint64_t>(block.timestamp()) -
                                                   static_cast<uint64_t>(sessions_.back().stop)) &
                                                  kTimestampMask);
        if (stopToStartStep_ && *stopToStartStep_ != step) {
            return formatText(kStepChanges, static_cast<double>(offset));
        }
        stopToStartStep_ = step;
    }
    MergeSession session;
    session.startMarkerOffset = offset;
    session.start = block.timestamp();
    sessions_.push_back(session);
    inSession_ = true;
    nesting_ = SessionNesting{};
    return std::nullopt;
}

std::optional<std::string> MergeSessionFinder::finish() const {
    if (sessions_.empty()) return std::string(kNoSessions);
    if (inSession_) {
        return formatText(kUnclosed, static_cast<double>(sessions_.back().startMarkerOffset));
    }
    return std::nullopt;
}

namespace {

SurveyEnd walkSessions(FileReader& source, MergeSurvey& survey,
                       const std::function<bool(uint64_t)>& stopAfterBlock) {
    source.seek(0);
    const uint64_t length = source.length();
    // A data offset equal to the length passes: such a file has no blocks and is refused later by
    // finish().
    if (!readFileHeader(source, survey.header) || survey.header.dataOffset() > length) {
        survey.reason = kHeadersCutShort;
        return SurveyEnd::NotAMerge;
    }
    if (!endsInMarkerChannels(source, survey.header)) {
        survey.reason = kNoMarkerChannels;
        return SurveyEnd::NotAMerge;
    }

    const uint64_t firstBlock = survey.header.dataOffset();
    // The marker check moved the read position, so the walk has to seek to the first block.
    source.seek(firstBlock);
    BlockScanner scanner(source, firstBlock, length);
    MergeSessionFinder finder;
    ScannedBlock block;
    while (true) {
        const BlockRead read = scanner.next(block);
        if (read == BlockRead::BadSize) {
            survey.reason = scanner.failureMessage();
            return SurveyEnd::BadBlock;
        }
        // Sessions closed before a cut still count; a cut inside a session shows in finish() as an
        // unclosed start.
        if (read != BlockRead::Block) break;  // the end, or a block cut short by it
        const uint64_t after = scanner.position();
        if (auto message = checkBlock(block.header, UnsortedUnit::Refuse, after)) {
            survey.reason = *message;
            return SurveyEnd::BadBlock;
        }
        // The finder gets the block's start, while the block check above gets the position after
        // it.
        if (auto message = finder.take(block.header, after - block.byteCount)) {
            survey.reason = *message;
            return SurveyEnd::Refused;
        }
        if (stopAfterBlock && stopAfterBlock(after)) return SurveyEnd::Cancelled;
    }
    if (auto message = finder.finish()) {
        survey.reason = *message;
        return SurveyEnd::Refused;
    }
    survey.sessions = finder.sessions();
    return SurveyEnd::Found;
}

}  // namespace

void surveyMergeSessions(FileReader& source, MergeSurvey& survey,
                         const std::function<bool(uint64_t)>& stopAfterBlock) {
    // Clears what an earlier survey left, as the walk fills only some fields on each way out.
    survey = MergeSurvey{};
    survey.end = walkSessions(source, survey, stopAfterBlock);
}

void surveyMergeSessions(const std::string& path, MergeSurvey& survey) {
    FileReader source;
    if (!source.open(path)) {
        survey = MergeSurvey{};
        survey.end = SurveyEnd::NotAMerge;
        survey.reason = kCannotOpen;
        return;
    }
    try {
        surveyMergeSessions(source, survey);
    } catch (const FileError& error) {
        // An error thrown from the walk leaves the end at its initial Found, so it must be set
        // here.
        survey.end = SurveyEnd::NotAMerge;
        survey.reason = error.what();
    }
}

}  // namespace kwx
