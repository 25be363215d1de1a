/*
 * Builds a sibling name for an output: the folder text is kept as given, the file name is
 * shortened if needed, and a per-thread generator supplies the random part.
 */
#include "temporary_name.h"

#include "platform/system_path.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace kwx {
namespace {

constexpr char kMark[] = ".kwxutil-";
constexpr char kEnding[] = ".part";
constexpr size_t kHexDigits = 16;

uint64_t randomBits() {
    static thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device()};
        return std::mt19937_64(seeds);
    }();
    return generator();
}

// At most `limit` bytes of `name`, not cutting a UTF-8 sequence.
std::string beginningOf(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    // Stepping back over continuation bytes (10xxxxxx) stops the cut at a character's first byte,
    // which is then left out whole.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace

std::string temporaryNameFor(const std::string& outputPath) {
    const std::string name = utf8FromPath(pathFromUtf8(outputPath).filename());
    const std::string folder = outputPath.substr(0, outputPath.size() - name.size());
    // 1 + 9 + 16 + 5 = 31 bytes, which leaves 224 of the 255 for the name.
    constexpr size_t kAdded = 1 + sizeof kMark - 1 + kHexDigits + sizeof kEnding - 1;
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(randomBits()));
    return folder + "." + beginningOf(name, kLongestFileName - kAdded) + kMark + hex + kEnding;
}

}  // namespace kwx
