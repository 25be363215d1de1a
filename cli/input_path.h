#pragma once
// The input file of a subcommand, and the one rule for an empty one: the
// subcommands whose output names come from the input (unmerge and the DDT
// splits) refuse it as a usage error ("empty path", exit status 2); the others
// pass it to the run, which says which file it cannot open (exit status 1).

#include <CLI/CLI.hpp>

#include <string>

namespace kwx::cli {

enum class EmptyInput {
    GoesToTheRun,   // "Cannot open ... ''" from the run
    IsAUsageError,  // nothing to derive the output names from
};

CLI::Option* addInputPath(CLI::App& command, const std::string& name, std::string& path,
                          const std::string& description, EmptyInput empty);

}  // namespace kwx::cli
