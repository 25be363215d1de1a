#pragma once
// How info answers when it cannot describe a file: the reason on standard
// error, or with --json an object {"file": ..., "error": ...} on standard
// output, so that a script reading JSON always gets JSON. Exit status 1.

#include "operations/run_events.h"

#include <string>

namespace kwx::cli {

// The errors of a survey, kept for the refusal instead of printed.
class KeptMessages : public RunEvents {
public:
    void message(const RunMessage& message) override;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

int refuseInfo(const std::string& path, const std::string& reason, bool json);

}  // namespace kwx::cli
