/*
 * Registers a required path option that the parser fills later, so the caller's string has to
 * outlive the parsing.
 */
#include "cli/input_path.h"

namespace kwx::cli {

CLI::Option* addInputPath(CLI::App& command, const std::string& name, std::string& path,
                          const std::string& description, EmptyInput empty) {
    CLI::Option* option = command.add_option(name, path, description)->required();
    if (empty == EmptyInput::IsAUsageError) {
        // A validator answers with an error text, and an empty text means the value is accepted.
        option->check(CLI::Validator(
            [](std::string& s) { return s.empty() ? std::string("empty path") : std::string(); },
            "PATH"));
    }
    return option;
}

}  // namespace kwx::cli
