// An output named by a device (-o /dev/null) is written as before, in place:
// never replaced by a regular file, never cut or removed.

#include "formats/output_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kwx {
namespace {

bool isCharacterDevice(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(DeviceOutput, IsWrittenInPlaceAndLeftAlone) {
    ASSERT_TRUE(isCharacterDevice("/dev/null"));
    for (const bool finish : {true, false}) {
        for (const OnFailure policy : {OnFailure::Remove, OnFailure::KeepWholeOrEmpty}) {
            OutputFile file(policy, Sync::On);
            ASSERT_TRUE(file.create("/dev/null"));
            file.writer().write("bytes", 5);
            if (finish) {
                file.finish();
            } else {
                file.abandon([](const std::string&) { return std::optional<uint64_t>(); });
            }
            EXPECT_TRUE(isCharacterDevice("/dev/null"));
        }
    }
}

}  // namespace
}  // namespace kwx
