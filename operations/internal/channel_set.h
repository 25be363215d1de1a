#pragma once
// The spike channels a channel subset keeps: every channel of a range, or the
// channels of a list the user typed ("3, 5,7").

#include <cstdint>
#include <string_view>
#include <vector>

namespace kwx {

// Membership over every value a block's 16-bit channel field can hold, so a
// lookup costs the same however many channels were chosen: a byte per value,
// indexed by the field's 16 bits, one load for the walk's test of a block.
class ChannelSet {
public:
    // Every channel from `from` to `to`, both included; empty when from > to.
    static ChannelSet range(int32_t from, int32_t to);
    static ChannelSet list(const std::vector<int32_t>& channels);

    void add(int32_t channel);
    bool contains(int32_t channel) const {
        if (channel < INT16_MIN || channel > INT16_MAX) return false;
        return containsField(static_cast<int16_t>(channel));
    }
    // A block's channel field.
    bool containsField(int16_t channel) const {
        return members_[static_cast<uint16_t>(channel)] != 0;
    }
    bool empty() const;

private:
    std::vector<uint8_t> members_ = std::vector<uint8_t>(size_t{1} << 16, 0);
};

struct ParsedChannelList {
    std::vector<int32_t> channels;  // in the order typed, duplicates kept
    int badTokens = 0;              // tokens that gave 0 and were skipped
};

// Splits at spaces, commas and newlines (runs of them give no empty tokens)
// and converts each token from an optional sign and its leading digits. A
// token that gives 0 (not a number, or the number 0) is skipped and counted as
// bad; any other value, negative or above 128 too, is kept.
ParsedChannelList parseChannelList(std::string_view text);

}  // namespace kwx
