/*
 * Turns the channel texts of the command line into numbers, or into one message that names every
 * bad entry. parseEntry reads an entry into a from/to pair, and EntryFaults::see sorts it into at
 * most one of three fault lists. EntryFaults::problem then joins the lists into the message. Both
 * public functions write their results only after problem() has found nothing, so a refused value
 * leaves the caller's variables as they were.
 */
#include "faces/channel_arguments.h"

#include "app/model/channel_subset_field_bounds.h"

#include <algorithm>
#include <vector>

namespace kwx {
namespace {

constexpr int32_t kLowest = ChannelSubsetFieldBounds::kLowestChannel;
constexpr int32_t kHighest = ChannelSubsetFieldBounds::kHighestChannel;

// A whole entry of decimal digits, with an optional minus sign; beyond the
// 32-bit range it stops at its ends (and is out of range anyway).
bool wholeNumber(const std::string& text, int64_t& value) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits ||
        text.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    int64_t magnitude = 0;
    for (size_t i = digits; i < text.size(); ++i) {
        // The cap is applied at each digit, so the product stays far inside 64 bits however long
        // the text is, while the capped value is still far outside the channel range.
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), INT64_C(1) << 40);
    }
    value = digits == 1 ? -magnitude : magnitude;
    return true;
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// What one entry holds, and which of the three faults it has.
struct Entry {
    int64_t from = 0;
    int64_t to = 0;
    // The two ends mean something only when this is set; a single channel has the same number in
    // both.
    bool number = false;
};

Entry parseEntry(const std::string& text) {
    Entry entry;
    int64_t value = 0;
    if (wholeNumber(text, value)) {
        entry = {value, value, true};
        return entry;
    }
    // The search starts at 1 so that a leading minus sign is not taken for the range dash.
    const size_t dash = text.find('-', 1);
    // A range has no negative ends: "-3" was already read above as a number and is reported as
    // outside, but "-3-5" is not a number at all.
    if (dash == std::string::npos || text[0] == '-') return entry;
    int64_t from = 0, to = 0;
    // The second end is checked for its own minus sign because wholeNumber would accept it, and
    // "3--5" would pass as a range. With "3-" the index reaches the string's terminating null, and
    // the empty rest then fails.
    if (wholeNumber(text.substr(0, dash), from) && text[dash + 1] != '-' &&
        wholeNumber(text.substr(dash + 1), to)) {
        entry = {from, to, true};
    }
    return entry;
}

struct EntryFaults {
    std::vector<std::string> notNumbers;
    std::vector<std::string> outside;
    std::vector<std::string> reversed;

    // The order of the tests decides the fault. An entry that is no number has zeros as ends and
    // must not be reported as outside, and "200-5" is listed as outside, not as reversed.
    void see(const std::string& text, const Entry& entry) {
        if (!entry.number) {
            notNumbers.push_back("'" + text + "'");
        } else if (entry.from < kLowest || entry.from > kHighest || entry.to < kLowest ||
                   entry.to > kHighest) {
            outside.push_back(text);
        } else if (entry.to < entry.from) {
            reversed.push_back(text);
        }
    }

    // For the list "1-200,x,9-3" the parts read: 'x' is not a channel number; 1-200 is outside the
    // channels 1 to 128; 9-3 ends before it starts.
    ArgumentProblem problem(const std::string& option, const std::string& value) const {
        std::vector<std::string> parts;
        if (!notNumbers.empty()) {
            parts.push_back(joined(notNumbers) + (notNumbers.size() == 1
                                                      ? " is not a channel number"
                                                      : " are not channel numbers"));
        }
        if (!outside.empty()) {
            // The bounds are written out in this text, so a change of kLowest or kHighest needs a
            // change here too.
            parts.push_back(joined(outside) + (outside.size() == 1 ? " is" : " are") +
                            " outside the channels 1 to 128");
        }
        if (!reversed.empty()) {
            parts.push_back(joined(reversed) + (reversed.size() == 1 ? " ends" : " end") +
                            " before " + (reversed.size() == 1 ? "it starts" : "they start"));
        }
        if (parts.empty()) return std::nullopt;
        std::string text = option + " '" + value + "': ";
        for (size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? "; " : "") + parts[i];
        return text;
    }
};

}  // namespace

ArgumentProblem parseChannelRange(const std::string& option, const std::string& text, int32_t& from,
                                  int32_t& to) {
    const Entry entry = parseEntry(text);
    EntryFaults faults;
    faults.see(text, entry);
    if (auto problem = faults.problem(option, text)) return problem;
    // The narrowing loses nothing, since both ends have passed the range test in see().
    from = static_cast<int32_t>(entry.from);
    to = static_cast<int32_t>(entry.to);
    return std::nullopt;
}

ArgumentProblem expandChannelList(const std::string& option, const std::string& text,
                                  std::string& listText) {
    constexpr const char* kSeparators = " ,\n";
    EntryFaults faults;
    std::vector<Entry> entries;
    size_t at = 0;
    // Runs of separators are skipped, so "1,,2" holds two entries. Spaces split a range as well:
    // "1 - 4" gives three entries, and the lone "-" is refused.
    while ((at = text.find_first_not_of(kSeparators, at)) != std::string::npos) {
        size_t end = text.find_first_of(kSeparators, at);
        if (end == std::string::npos) end = text.size();
        const std::string entryText = text.substr(at, end - at);
        entries.push_back(parseEntry(entryText));
        faults.see(entryText, entries.back());
        at = end;
    }
    // Refusing before the expansion also bounds the loop below to the valid channels for each
    // entry.
    if (auto problem = faults.problem(option, text)) return problem;
    if (entries.empty()) return option + " '" + text + "': no channel numbers";
    listText.clear();
    // Order and duplicates are kept: "3,1-3" becomes "3,1,2,3".
    for (const Entry& entry : entries) {
        for (int64_t channel = entry.from; channel <= entry.to; ++channel) {
            if (!listText.empty()) listText += ',';
            listText += std::to_string(channel);
        }
    }
    return std::nullopt;
}

}  // namespace kwx
