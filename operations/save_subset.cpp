#include "operations/save_subset.h"

#include "formats/kwx_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/subset_walk.h"

#include <algorithm>
#include <limits>

namespace kwx {
namespace {

constexpr double kBytesPerMb = 1048576.0;
// Blocks up to this many ticks past the range end may still be in range.
constexpr int64_t kStopMarginTicks = 40000;

class SaveSubsetRun final : public SubsetRun {
public:
    SaveSubsetRun(const SaveSubsetParams& params, RunEvents& host)
        : SubsetRun(params.sourcePath, params.destinationPath, params.sync,
                    SaveSubset::kProgressRange, host),
          p_(params) {}

    // The choice of blocks, for walkBlocks.
    Choice choose(const KwxBlockHeader& block, uint64_t positionAfterBlock);
    int64_t shift() const { return shift_; }
    bool keepsAsStored(const KwxBlockHeader& block, uint64_t positionAfterBlock) const {
        if (timeRange_) {
            return static_cast<uint64_t>(wrappingSubtract(block.timestamp(), asStoredFrom_)) <=
                   asStoredSpan_;
        }
        return static_cast<int64_t>(positionAfterBlock) <= sizeLimitBytes_ &&
               (block.timestamp() >> 40) == 0;
    }

private:
    void prepare(const KwxFileHeader& header) override;
    Outcome copyBlocks(BlockScanner& scanner) override { return walkBlocks(scanner, *this); }

    const SaveSubsetParams& p_;
    const bool timeRange_ = p_.mode == SubsetMode::TimeRange;
    int64_t rangeStart_ = 0;
    int64_t rangeEnd_ = 0;
    int64_t stopAfter_ = 0;
    int64_t shift_ = 0;
    // The timestamps kept as stored: asStoredFrom_ + [0, asStoredSpan_] (none
    // when shifted); below 2^40, where a timestamp is written as stored.
    int64_t asStoredFrom_ = std::numeric_limits<int64_t>::max();
    uint64_t asStoredSpan_ = 0;
    // The first megabytes in bytes: a block ending within them is kept.
    int64_t sizeLimitBytes_ = static_cast<int64_t>(p_.sizeLimitMb) * (1 << 20);
};

void SaveSubsetRun::prepare(const KwxFileHeader& header) {
    if (p_.mode != SubsetMode::TimeRange) return;
    rangeStart_ = secondsToTicks(header.TickRate, p_.rangeStartSeconds);
    rangeEnd_ = secondsToTicks(header.TickRate, p_.rangeEndSeconds);
    stopAfter_ = saturatingAdd(rangeEnd_, kStopMarginTicks);
    if (p_.shiftTimestamps) shift_ = rangeStart_;
    const int64_t from = std::max<int64_t>(rangeStart_, 0);
    const int64_t to = std::min<int64_t>(rangeEnd_, (int64_t{1} << 40) - 1);
    if (shift_ == 0 && from <= to) {
        asStoredFrom_ = from;
        asStoredSpan_ = static_cast<uint64_t>(to - from);
    }
}

// Blocks are roughly in time order, so a time range stops a margin past its end
// (the blocks before its start show no progress); the first megabytes stop at
// the first block that ends beyond them.
inline SubsetRun::Choice SaveSubsetRun::choose(const KwxBlockHeader& block,
                                               uint64_t positionAfterBlock) {
    if (timeRange_) {
        const int64_t t = block.timestamp();
        // In the range means before the stop too: the stop lies past its end.
        if (t >= rangeStart_ && t <= rangeEnd_) return Choice::Keep;
        return t > stopAfter_ ? Choice::End : Choice::Skip;
    }
    const bool beyond =
        static_cast<double>(positionAfterBlock) / kBytesPerMb > static_cast<double>(p_.sizeLimitMb);
    return beyond ? Choice::End : Choice::Keep;
}

}  // namespace

RunResult SaveSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return SaveSubsetRun(params_, host).run(); });
}

}  // namespace kwx
