#pragma once
// Test seam of the file layer: makes the Nth read or write system call from now
// fail with an error, come back short, or hit a full disk, or the Nth flush to
// the device or rename of a finished output fail. Never armed in the
// programs; tests arm it to drive every operation through its failure paths.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kwx::io_faults {

struct Fault {
    size_t bytes = 0;     // reads: bytes delivered; writes: bytes that land before the failure
    int errorNumber = 0;  // reads: 0 means a short read; writes: 0 means ENOSPC;
                          // syncs and renames: 0 means EIO
};

enum class Call { Read, Write, Sync, Rename };

// Arms one fault for the callNumber-th call (1 = the next one) of that kind.
void arm(Call call, uint64_t callNumber, Fault fault);
void disarm();
// Calls of each kind counted since the last arm() or disarm().
uint64_t callsSeen(Call call);

// Used by the file layer before each system call.
std::optional<Fault> nextRead();
std::optional<Fault> nextWrite();
std::optional<Fault> nextSync();
std::optional<Fault> nextRename();

}  // namespace kwx::io_faults
