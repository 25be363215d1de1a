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

// The blocks of a time range [start, end] in ticks. Blocks are roughly in
// time order, so the copying ends a margin past the range's end (the blocks
// before its start show no progress).
class TimeRangeChoice {
public:
    using Choice = SubsetRun::Choice;

    void prepare(const KwxFileHeader& header, const SaveSubsetParams& p) {
        rangeStart_ = secondsToTicks(header.TickRate, p.rangeStartSeconds);
        rangeEnd_ = secondsToTicks(header.TickRate, p.rangeEndSeconds);
        stopAfter_ = saturatingAdd(rangeEnd_, kStopMarginTicks);
        if (p.shiftTimestamps) shift_ = rangeStart_;
        const int64_t from = std::max<int64_t>(rangeStart_, 0);
        const int64_t to = std::min<int64_t>(rangeEnd_, (int64_t{1} << 40) - 1);
        if (shift_ == 0 && from <= to) {
            asStoredFrom_ = from;
            asStoredSpan_ = static_cast<uint64_t>(to - from);
        }
    }

    // In the range means before the stop too: the stop lies past its end.
    Choice choose(const KwxBlockHeader& block, uint64_t) const {
        const int64_t t = block.timestamp();
        if (t >= rangeStart_ && t <= rangeEnd_) return Choice::Keep;
        return t > stopAfter_ ? Choice::End : Choice::Skip;
    }
    int64_t shift() const { return shift_; }
    bool keepsAsStored(const KwxBlockHeader& block, uint64_t) const {
        return static_cast<uint64_t>(wrappingSubtract(block.timestamp(), asStoredFrom_)) <=
               asStoredSpan_;
    }

private:
    int64_t rangeStart_ = 0;
    int64_t rangeEnd_ = 0;
    int64_t stopAfter_ = 0;
    int64_t shift_ = 0;
    // The timestamps kept as stored: asStoredFrom_ + [0, asStoredSpan_] (none
    // when shifted); below 2^40, where a timestamp is written as stored.
    int64_t asStoredFrom_ = std::numeric_limits<int64_t>::max();
    uint64_t asStoredSpan_ = 0;
};

// The first megabytes: the copying ends at the first block that ends beyond them.
class FirstMegabytesChoice {
public:
    using Choice = SubsetRun::Choice;

    explicit FirstMegabytesChoice(int32_t sizeLimitMb)
        : sizeLimitMb_(sizeLimitMb),
          sizeLimitBytes_(static_cast<int64_t>(sizeLimitMb) * (int64_t{1} << 20)) {}

    Choice choose(const KwxBlockHeader&, uint64_t positionAfterBlock) const {
        const bool beyond = static_cast<double>(positionAfterBlock) / kBytesPerMb >
                            static_cast<double>(sizeLimitMb_);
        return beyond ? Choice::End : Choice::Keep;
    }
    int64_t shift() const { return 0; }
    bool keepsAsStored(const KwxBlockHeader& block, uint64_t positionAfterBlock) const {
        return static_cast<int64_t>(positionAfterBlock) <= sizeLimitBytes_ &&
               (block.timestamp() >> 40) == 0;
    }

private:
    int32_t sizeLimitMb_;
    int64_t sizeLimitBytes_;  // a block ending within them is kept
};

// The walk is made for each choice apart, so that the walk of one does not
// test for the other at every block.
class SaveSubsetRun final : public SubsetRun {
public:
    SaveSubsetRun(const SaveSubsetParams& params, RunEvents& host)
        : SubsetRun(params.sourcePath, params.destinationPath, params.sync,
                    SaveSubset::kProgressRange, host),
          p_(params),
          firstMegabytes_(params.sizeLimitMb) {}

private:
    void prepare(const KwxFileHeader& header) override {
        if (p_.mode == SubsetMode::TimeRange) timeRange_.prepare(header, p_);
    }
    Outcome copyBlocks(BlockScanner& scanner) override {
        return p_.mode == SubsetMode::TimeRange ? walkBlocks(scanner, timeRange_)
                                                : walkBlocks(scanner, firstMegabytes_);
    }

    const SaveSubsetParams& p_;
    TimeRangeChoice timeRange_;
    FirstMegabytesChoice firstMegabytes_;
};

}  // namespace

RunResult SaveSubset::run(RunEvents& host) {
    return reportRun(host, [&] { return SaveSubsetRun(params_, host).run(); });
}

}  // namespace kwx
