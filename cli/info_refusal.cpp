#include "cli/info_refusal.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace kwx::cli {

void KeptMessages::message(const RunMessage& message) {
    if (!text_.empty()) text_ += '\n';
    text_ += message.text;
}

int refuseInfo(const std::string& path, const std::string& reason, bool json) {
    if (json) {
        std::cout << nlohmann::json{{"file", path}, {"error", reason}}.dump(2) << '\n';
    } else {
        std::fprintf(stderr, "%s\n", reason.c_str());
    }
    return 1;
}

}  // namespace kwx::cli
