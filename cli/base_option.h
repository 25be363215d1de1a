#pragma once
// The --base option of the subcommands that write numbered outputs (the DDT
// splits, unmerge): without it the input's folder and name without extension,
// with an empty value the input path followed by 0 (no base for the core).

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kwx::cli {

class BaseOption {
public:
    explicit BaseOption(CLI::App& command);

    // The base the run is given, once the command line has been parsed.
    std::optional<std::string> forInput(const std::string& inputPath) const;

private:
    std::shared_ptr<std::string> text_ = std::make_shared<std::string>();
    CLI::Option* option_ = nullptr;
};

}  // namespace kwx::cli
