#include "operations/channel_subset.h"

#include "formats/block_checks.h"
#include "formats/kwx_format.h"
#include "formats/tick_arithmetic.h"
#include "operations/internal/channel_set.h"
#include "operations/internal/subset_walk.h"

#include <algorithm>
#include <optional>

namespace kwx {
namespace {

// Reading stops at the first block this many ticks past an event-defined end.
constexpr int64_t kStopMarginTicks = 40000;
// A start or end not known yet: above every timestamp a block can carry.
constexpr int64_t kUnknownStamp = (int64_t{1} << 48) - 1;

constexpr const char* kBadChannelNumber = "Bad channel number in list -- skipping";

// The stretch of time a run keeps, on the input's time axis, and how it ends.
class Stretch {
public:
    Stretch(const ChannelSubsetParams& p, int32_t tickRate) : p_(p) {
        if (p.start == StretchStart::AtTime) start_ = secondsToTicks(tickRate, p.startSeconds);
        if (p.end == StretchEnd::AtTime) end_ = secondsToTicks(tickRate, p.endSeconds);
        settleAsStored();
    }

    // Every event block may be the start or the end event, kept or not. The
    // start event cannot also be the end event: the end must come strictly later.
    void seeEvent(int32_t channel, int64_t t) {
        if (p_.start == StretchStart::AtEvent && !startFound_ && channel == p_.startEventChannel) {
            start_ = t;
            startFound_ = true;
        }
        if (p_.end == StretchEnd::AtEvent && !endFound_ && channel == p_.endEventChannel &&
            t > start_) {
            end_ = t;
            endFound_ = true;
        }
        settleAsStored();
    }

    bool contains(int64_t t) const { return start_ <= t && t <= end_; }
    // Blocks are roughly in time order, so reading stops a margin past the end event.
    bool pastEnd(int64_t t) const { return endFound_ && t > saturatingAdd(end_, kStopMarginTicks); }
    int64_t start() const { return start_; }
    // The timestamps a block keeps as stored, [0, asStoredEnd()): in the
    // stretch, not moved (it starts at 0) and below 2^40; none when it moves.
    uint64_t asStoredEnd() const { return asStoredEnd_; }

private:
    void settleAsStored() {
        constexpr int64_t kLargestStored = (int64_t{1} << 40) - 1;
        asStoredEnd_ =
            start_ != 0 || end_ < 0 ? 0 : static_cast<uint64_t>(std::min(end_, kLargestStored)) + 1;
    }

    const ChannelSubsetParams& p_;
    int64_t start_ = kUnknownStamp;
    int64_t end_ = kUnknownStamp;
    bool startFound_ = false;
    bool endFound_ = false;
    uint64_t asStoredEnd_ = 0;
};

ChannelSet buildChannelSet(const ChannelSubsetParams& p, RunEvents& host) {
    if (p.channels == ChannelChoice::Range) return ChannelSet::range(p.fromChannel, p.toChannel);
    const ParsedChannelList parsed = parseChannelList(p.channelListText);
    for (int i = 0; i < parsed.badTokens; ++i) host.notice(kBadChannelNumber);
    return ChannelSet::list(parsed.channels);
}

class ChannelSubsetRun final : public SubsetRun {
public:
    ChannelSubsetRun(const ChannelSubsetParams& params, ChannelSet channels, RunEvents& host)
        : SubsetRun(params.inputPath, params.outputPath, params.sync, ChannelSubset::kProgressRange,
                    host),
          p_(params),
          channels_(std::move(channels)) {}

    // The choice of blocks, for walkBlocks.
    Choice choose(const KwxBlockHeader& block, uint64_t positionAfterBlock);
    int64_t shift() const { return stretch_->start(); }
    // Event blocks are left to choose(): each may start or end the stretch.
    bool keepsAsStored(const KwxBlockHeader& block, uint64_t) const {
        return block.Type != kEventBlock &&
               static_cast<uint64_t>(block.timestamp()) < stretch_->asStoredEnd() && keeps(block);
    }

private:
    void prepare(const KwxFileHeader& header) override { stretch_.emplace(p_, header.TickRate); }
    Outcome copyBlocks(BlockScanner& scanner) override { return walkBlocks(scanner, *this); }
    bool keeps(const KwxBlockHeader& block) const;

    const ChannelSubsetParams& p_;
    const ChannelSet channels_;
    std::optional<Stretch> stretch_;
};

// Every event block may be the start or the end event, kept or not.
inline SubsetRun::Choice ChannelSubsetRun::choose(const KwxBlockHeader& block,
                                                  uint64_t positionAfterBlock) {
    const int64_t t = block.timestamp();
    if (block.Type == kEventBlock) {
        if (auto message = checkEventChannel(block, positionAfterBlock)) {
            host_.error(*message);
            return Choice::Stop;
        }
        stretch_->seeEvent(block.Channel, t);
    }
    if (stretch_->pastEnd(t)) return Choice::End;
    return stretch_->contains(t) && keeps(block) ? Choice::Keep : Choice::Leave;
}

inline bool ChannelSubsetRun::keeps(const KwxBlockHeader& block) const {
    switch (block.Type) {
        case kSpikeBlock: return channels_.containsField(block.Channel);
        case kContinuousBlock: return p_.saveAnalog;
        default: return true;  // events and blocks of other types
    }
}

}  // namespace

RunResult ChannelSubset::run(RunEvents& host) {
    return reportRun(host, [&] {
        // A bad list entry is skipped with a notice before any file is opened.
        ChannelSet channels = buildChannelSet(params_, host);
        return ChannelSubsetRun(params_, std::move(channels), host).run();
    });
}

}  // namespace kwx
