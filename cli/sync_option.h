#pragma once
// The --sync flag of every subcommand that writes files: each output is
// flushed to the device before it takes its name, and its folder after.

#include "formats/sync.h"

#include <CLI/CLI.hpp>

namespace kwx::cli {

// `sync` (a field of the command's parameters, which outlive the parsing)
// becomes Sync::On when the flag is given.
void addSyncOption(CLI::App& command, Sync& sync);

}  // namespace kwx::cli
