/*
 * Registers --base on a subcommand and, after parsing, decides which base name the run gets.
 */
#include "cli/base_option.h"

#include "operations/ddt_output_names.h"

namespace kwx::cli {

// CLI11 writes the parsed value through the reference to *text_, and copies of this object share
// that string.
BaseOption::BaseOption(CLI::App& command)
    : option_(command.add_option(
          "--base", *text_,
          "Base output name (default: the input's folder and name without its extension; "
          "an empty name means the input path followed by 0)")) {}

// count() tells an absent --base from one given with an empty value.
std::optional<std::string> BaseOption::forInput(const std::string& inputPath) const {
    return typedBaseName(option_->count() == 0 ? namesFromInput(inputPath).baseOutputName : *text_);
}

}  // namespace kwx::cli
