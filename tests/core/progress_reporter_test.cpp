// The walks compare positions with ProgressReporter::quietBelow instead of
// calling update() for every block: below it, update() must neither send nor
// change anything, and at it the next value may go out.

#include "operations/internal/progress_reporter.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kwx {
namespace {

TEST(ProgressReporter, QuietBelowIsWhereTheNextValueCanGoOut) {
    struct Case {
        int range;
        uint64_t total;
    } cases[] = {{50, 1000}, {50, 33554368}, {100, 7}, {50, 1ull << 40}, {3, 1000003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        test::RecordingHost everyPosition;
        test::RecordingHost quietSkipped;
        ProgressReporter all(everyPosition, c.range);
        ProgressReporter skipping(quietSkipped, c.range);
        const auto total = static_cast<double>(c.total);
        // Positions up to the end, densely near each step and sparsely between.
        std::vector<uint64_t> positions;
        for (uint64_t p = 0; p <= c.total; p += 1 + c.total / 997) positions.push_back(p);
        for (int v = 1; v <= c.range; ++v) {
            const uint64_t step =
                c.total * static_cast<uint64_t>(v) / static_cast<uint64_t>(c.range);
            for (uint64_t p = step > 2 ? step - 2 : 0; p <= step + 2 && p <= c.total; ++p) {
                positions.push_back(p);
            }
        }
        std::sort(positions.begin(), positions.end());
        uint64_t quiet = 0;
        for (const uint64_t p : positions) {
            const bool sent = all.update(static_cast<double>(p), total);
            if (p < quiet) {
                ASSERT_FALSE(sent) << p;  // the walk would not have asked
                continue;
            }
            ASSERT_EQ(skipping.update(static_cast<double>(p), total), sent) << p;
            quiet = skipping.quietBelow(total);
        }
        EXPECT_EQ(quietSkipped.positions, everyPosition.positions);
        EXPECT_EQ(everyPosition.positions.back(), c.range);
    }
}

}  // namespace
}  // namespace kwx
