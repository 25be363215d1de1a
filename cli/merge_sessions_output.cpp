/*
 * Surveys a recording for merged sessions and prints one line for each, numbered from 1. A file
 * that is not a merge prints nothing, and a survey that fails otherwise prints its reason in place
 * of the list.
 */
#include "cli/merge_sessions_output.h"

#include "operations/merge_sessions.h"

#include <cstdio>

namespace kwx::cli {

void printMergeSessions(const std::string& path) {
    MergeSurvey survey;
    surveyMergeSessions(path, survey);
    if (survey.end == SurveyEnd::NotAMerge) return;
    if (survey.end != SurveyEnd::Found) {
        std::printf("Sessions:           cannot be told apart: %s\n", survey.reason.c_str());
        return;
    }
    std::printf("Sessions:           %zu\n", survey.sessions.size());
    for (size_t k = 0; k < survey.sessions.size(); ++k) {
        const MergeSession& s = survey.sessions[k];
        // The casts make the arguments match %lld and %llu whatever integer types the fields have.
        std::printf("  session %-10zu start %lld, stop %lld, %llu blocks\n", k + 1,
                    static_cast<long long>(s.start), static_cast<long long>(s.stop),
                    static_cast<unsigned long long>(s.blockCount));
    }
}

}  // namespace kwx::cli
