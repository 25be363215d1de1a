#pragma once
// A first argument that names no subcommand: the message that says so and
// offers the nearest name ("unknown subcommand 'mege'; did you mean 'merge'?").

#include <optional>
#include <string>
#include <vector>

namespace kwx::cli {

// Nothing when `word` is a subcommand or an option (it starts with '-').
std::optional<std::string> unknownSubcommandMessage(const std::string& word,
                                                    const std::vector<std::string>& names);

// The edits (insert, delete, replace, swap of two neighbours) that turn a into b.
size_t editDistance(const std::string& a, const std::string& b);

}  // namespace kwx::cli
