/*
 * Leaves the caller's `sync` untouched when the flag is absent, so its initial value then decides.
 */
#include "cli/sync_option.h"

namespace kwx::cli {

void addSyncOption(CLI::App& command, Sync& sync) {
    command.add_flag_callback(
        "--sync", [&sync] { sync = Sync::On; },
        "Flush each output to the disk before it takes its name (slower; a power cut then "
        "leaves the old file or the whole new one)");
}

}  // namespace kwx::cli
