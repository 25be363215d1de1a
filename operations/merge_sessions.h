#pragma once
// The sessions of a merged recording: the blocks each merged file gave, told
// apart by the FileStart and FileStop events the merge added around them.
//
// How the added markers are told from copied ones. The merge writes its two
// marker channel headers after the first file's own event channel headers, so
// a merged file with markers ends its event channel headers in "FileStart"
// (channel 200) and "FileStop" (channel 201). Around the blocks of every file
// it writes a FileStart event stamped with the file's offset on the merged
// clock, and a FileStop event after them. A file that was itself a merge
// brings its own markers, copied as ordinary events: they come in
// FileStart...FileStop pairs inside the added pair, so the events on channels
// 200 and 201 nest like brackets. The added markers are the outermost pairs;
// everything inside one, nested pairs included, is that session's data. Only
// file order counts, never timestamps: with gap 0 the last block of one file
// and the first of the next share a timestamp.
//
// A file is not taken for a merge when a block lies outside every outermost
// pair, a pair does not close, or the step from one FileStop to the next
// FileStart changes: the merge makes it gap x TickRate - 1 for every file
// (modulo 2^40, as the stored timestamps), so a changing step means an event
// of the data was taken for a marker.

#include "formats/kwx_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kwx {

class FileReader;

struct MergeSession {
    uint64_t startMarkerOffset = 0;  // file offset of the added FileStart block
    uint64_t stopMarkerOffset = 0;   // file offset of the added FileStop block
    int64_t start = 0;               // FileStart timestamp: the file's offset on the merged clock
    int64_t stop = 0;                // FileStop timestamp
    uint64_t blockCount = 0;         // blocks between the two markers
};

enum class SurveyEnd {
    Found,      // the sessions are in the survey
    NotAMerge,  // no marker channel headers (or headers cut short): the reason says which
    Refused,    // the markers do not pair up: the reason says where
    BadBlock,   // a block failed a check: the reason is the check's own message
    Cancelled,  // `stopAfterBlock` asked to stop
};

// What a survey found. Not telling sessions apart is a finding about the file,
// not a failure of the survey: the command line's info shows the reason, and
// unmerge makes it its error.
struct MergeSurvey {
    KwxFileHeader header;
    std::vector<MergeSession> sessions;
    SurveyEnd end = SurveyEnd::Found;
    std::string reason;  // why the sessions cannot be told apart, without the file's name
};

// Reads the headers of `source` (open, at any position) and walks all its
// blocks, applying the block checks as the merge does (unit -1 refused).
// `stopAfterBlock`, when given, is called with the position after each block
// and stops the walk by returning true.
void surveyMergeSessions(FileReader& source, MergeSurvey& survey,
                         const std::function<bool(uint64_t)>& stopAfterBlock = {});

// The same for a file by name; NotAMerge with a reason when it cannot be opened.
void surveyMergeSessions(const std::string& path, MergeSurvey& survey);

}  // namespace kwx
