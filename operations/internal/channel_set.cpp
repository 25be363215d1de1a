#include "operations/internal/channel_set.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace kwx {
namespace {

// The value of one token: leading white space, an optional sign, then decimal
// digits up to the first other character; 0 when there are none. Values beyond
// the 32-bit range stop at its ends.
int32_t channelTokenValue(std::string_view token) {
    size_t at = 0;
    while (at < token.size() && std::isspace(static_cast<unsigned char>(token[at]))) ++at;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])); ++at) {
        magnitude = std::min<int64_t>(magnitude * 10 + (token[at] - '0'), kLimit);
    }
    const int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, kLimit - 1);
    return static_cast<int32_t>(value);
}

}  // namespace

ChannelSet ChannelSet::range(int32_t from, int32_t to) {
    ChannelSet set;
    // Channels beyond the 16-bit field can never match, so the range is clipped to it.
    const int64_t first = std::max<int64_t>(from, INT16_MIN);
    const int64_t last = std::min<int64_t>(to, INT16_MAX);
    for (int64_t channel = first; channel <= last; ++channel) {
        set.add(static_cast<int32_t>(channel));
    }
    return set;
}

ChannelSet ChannelSet::list(const std::vector<int32_t>& channels) {
    ChannelSet set;
    for (const int32_t channel : channels) set.add(channel);
    return set;
}

void ChannelSet::add(int32_t channel) {
    if (channel < INT16_MIN || channel > INT16_MAX) return;
    members_[static_cast<uint16_t>(channel)] = 1;
}

bool ChannelSet::empty() const {
    return std::none_of(members_.begin(), members_.end(), [](uint8_t m) { return m != 0; });
}

ParsedChannelList parseChannelList(std::string_view text) {
    ParsedChannelList parsed;
    constexpr std::string_view kSeparators = " ,\n";
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(kSeparators, at);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(kSeparators, start);
        if (end == std::string_view::npos) end = text.size();
        const int32_t channel = channelTokenValue(text.substr(start, end - start));
        if (channel == 0) {
            ++parsed.badTokens;
        } else {
            parsed.channels.push_back(channel);
        }
        at = end;
    }
    return parsed;
}

}  // namespace kwx
