/*
 * Sends a refusal to one stream only and returns the failing status, so a caller can report and
 * leave in one return statement.
 */
#include "cli/info_refusal.h"

#include "faces/info_document.h"

#include <cstdio>
#include <iostream>

namespace kwx::cli {

int refuseInfo(const std::string& path, const std::string& reason, bool json) {
    if (json) {
        std::cout << infoRefusalJson(path, reason).dump(2) << '\n';
    } else {
        std::fprintf(stderr, "%s\n", reason.c_str());
    }
    return 1;
}

}  // namespace kwx::cli
