#include "operations/save_subset.h"

#include "formats/kwx_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/subset_run.h"

namespace kwx {
namespace {

constexpr double kBytesPerMb = 1048576.0;
// Blocks up to this many ticks past the range end may still be in range.
constexpr int64_t kStopMarginTicks = 40000;

class SaveSubsetRun : public SubsetRun {
public:
    SaveSubsetRun(const SaveSubsetParams& params, RunEvents& host)
        : SubsetRun(params.sourcePath, params.destinationPath, params.sync,
                    SaveSubset::kProgressRange, host),
          p_(params) {}

private:
    void prepare(const KwxFileHeader& header) override;
    Choice choose(const KwxBlockHeader& block, uint64_t positionAfterBlock) override;
    int64_t shift() const override { return shift_; }

    const SaveSubsetParams& p_;
    int64_t rangeStart_ = 0;
    int64_t rangeEnd_ = 0;
    int64_t stopAfter_ = 0;
    int64_t shift_ = 0;
};

void SaveSubsetRun::prepare(const KwxFileHeader& header) {
    if (p_.mode != SubsetMode::TimeRange) return;
    rangeStart_ = secondsToTicks(header.TickRate, p_.rangeStartSeconds);
    rangeEnd_ = secondsToTicks(header.TickRate, p_.rangeEndSeconds);
    stopAfter_ = saturatingAdd(rangeEnd_, kStopMarginTicks);
    if (p_.shiftTimestamps) shift_ = rangeStart_;
}

// Blocks are roughly in time order, so a time range stops a margin past its end
// (the blocks before its start show no progress); the first megabytes stop at
// the first block that ends beyond them.
SubsetRun::Choice SaveSubsetRun::choose(const KwxBlockHeader& block, uint64_t positionAfterBlock) {
    if (p_.mode == SubsetMode::TimeRange) {
        const int64_t t = block.timestamp();
        if (t > stopAfter_) return Choice::End;
        return t < rangeStart_ || t > rangeEnd_ ? Choice::Skip : Choice::Keep;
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
