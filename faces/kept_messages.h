#pragma once
// The errors of a survey, kept instead of shown: a file that cannot be read
// at all is refused with them.

#include "operations/run_events.h"

#include <string>

namespace kwx {

class KeptMessages : public RunEvents {
public:
    void message(const RunMessage& message) override;
    // The messages one per line.
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace kwx
