#pragma once
// The subcommands of kwxutil-cli. Each add function registers one subcommand;
// when the user picks it, `action` is set to the code that runs it and returns
// the exit status.

#include <CLI/CLI.hpp>

#include <functional>

namespace kwx::cli {

using CommandAction = std::function<int()>;

void addSubsetCommand(CLI::App& app, CommandAction& action);
void addInfoCommand(CLI::App& app, CommandAction& action);
void addSynthCommand(CLI::App& app, CommandAction& action);
void addChannelFilesCommand(CLI::App& app, CommandAction& action);
void addMergeCommand(CLI::App& app, CommandAction& action);
void addUnmergeCommand(CLI::App& app, CommandAction& action);
void addChannelSubsetCommand(CLI::App& app, CommandAction& action);
void addExtractDdtCommand(CLI::App& app, CommandAction& action);
void addDdtSplitChannelsCommand(CLI::App& app, CommandAction& action);
void addDdtSplitTimeCommand(CLI::App& app, CommandAction& action);

}  // namespace kwx::cli
