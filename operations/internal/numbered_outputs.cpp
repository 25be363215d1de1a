/*
 * Builds the numbered output names; the four functions below differ only in prefix, suffix and
 * range.
 */
#include "operations/internal/numbered_outputs.h"

#include "formats/channel_file_format.h"

#include <cstdio>

namespace kwx {

// 7 gives "007" and 1234 gives "1234". The number is not checked against first..last. The output
// guard parses this format back, so a change of padding must be made there too.
std::string NumberedOutputs::name(int64_t number) const {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(number));
    return prefix + digits + suffix;
}

NumberedOutputs channelFileNames(const std::string& headerBaseName) {
    return {headerBaseName, "", kFirstChannelFileChannel, kLastChannelFileChannel};
}

NumberedOutputs channelDdtNames(const std::string& base, int64_t channelCount) {
    return {base + "_ch", ".ddt", 1, channelCount};
}

NumberedOutputs intervalDdtNames(const std::string& base, int64_t fileCount) {
    return {base + "_", ".ddt", 1, fileCount};
}

NumberedOutputs sessionKwxNames(const std::string& base, int64_t sessionCount) {
    return {base + "_", ".kwx", 1, sessionCount};
}

}  // namespace kwx
