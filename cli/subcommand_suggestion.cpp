/*
 * Compares an unknown first word with every subcommand name by edit distance and words the error.
 * A close enough name is suggested; otherwise the message lists them all.
 */
#include "cli/subcommand_suggestion.h"

#include <algorithm>
#include <cctype>

namespace kwx::cli {
namespace {

// tolower is undefined for negative values other than EOF, hence the unsigned char for bytes above
// 127.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

size_t editDistance(const std::string& a, const std::string& b) {
    // Three rows of the table suffice for the swap of neighbours.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // Row zero: making the first j characters of b from nothing takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // `before` is the row two back, valid from i = 2. Turning "emrge" into "merge" costs 1
            // here, where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // Rotates the rows: the finished one becomes `previous`, which is why the result is read
        // from there, and the oldest is reused.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::optional<std::string> unknownSubcommandMessage(const std::string& word,
                                                    const std::vector<std::string>& names) {
    if (word.empty() || word[0] == '-') return std::nullopt;
    if (std::find(names.begin(), names.end(), word) != names.end()) return std::nullopt;
    std::string message = "unknown subcommand '" + word + "'";
    const std::string typed = lowerCase(word);
    const std::string* nearest = nullptr;
    size_t distance = 0;
    for (const std::string& name : names) {
        const size_t d = editDistance(typed, name);
        // The strict comparison keeps the earlier name on a tie.
        if (nearest == nullptr || d < distance) {
            nearest = &name;
            distance = d;
        }
    }
    // Offered only when it is plausibly what was meant: a third of it or less differs.
    if (nearest != nullptr && distance * 3 <= std::max<size_t>(nearest->size(), 3)) {
        // "mege" is 1 edit from "merge", and 1 * 3 <= 5, so it is offered. A five-letter name
        // allows one edit, a six-letter name two.
        return message + "; did you mean '" + *nearest + "'?";
    }
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return message + "; the subcommands are " + list;
}

}  // namespace kwx::cli
