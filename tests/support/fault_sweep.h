#pragma once
// Drives a run through every failure the file layer can report: each read and
// each write system call of a clean run made to fail in turn (an I/O error),
// each read coming back empty (a short read at the worst place), each write
// hitting a full disk after part of its bytes landed, and each flush to the
// device (with Sync::On) and each rename of a finished output failing.
//
//   for (const auto& fault : test::faultsOf([&] { run(quietHost); })) {
//       SCOPED_TRACE(fault.describe());
//       const auto result = fault.inject([&] { return run(host); });
//       ...
//   }
// Header-only, so that it needs no build changes.

#include "formats/io_fault_injection.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kwx::test {

struct InjectedFault {
    enum Kind { ReadError, EmptyRead, WriteError, DiskFull, SyncError, RenameError };

    Kind kind;
    uint64_t callNumber;  // 1 = the first call of that kind in the run

    // Bytes of the failing write that reach the disk before it fails.
    static constexpr size_t kLandedBeforeDiskFull = 1000;

    io_faults::Call call() const {
        switch (kind) {
            case ReadError:
            case EmptyRead: return io_faults::Call::Read;
            case WriteError:
            case DiskFull: return io_faults::Call::Write;
            case SyncError: return io_faults::Call::Sync;
            case RenameError: return io_faults::Call::Rename;
        }
        return io_faults::Call::Read;
    }
    io_faults::Fault fault() const {
        switch (kind) {
            case ReadError: return {0, EIO};
            case EmptyRead: return {0, 0};
            case WriteError: return {0, EIO};
            case DiskFull: return {kLandedBeforeDiskFull, 0};
            case SyncError:
            case RenameError: return {0, EIO};
        }
        return {};
    }
    bool isError() const { return kind != EmptyRead; }

    std::string describe() const {
        static const char* const kNames[] = {"read error", "empty read", "write error",
                                             "disk full",  "sync error", "rename error"};
        return std::string(kNames[kind]) + " at call " + std::to_string(callNumber);
    }

    // Runs with this fault armed, and disarms it whatever happens.
    template <typename Run>
    auto inject(Run&& run) const {
        io_faults::arm(call(), callNumber, fault());
        struct Disarm {
            ~Disarm() { io_faults::disarm(); }
        } disarm;
        return run();
    }
};

// Every fault for the system calls a clean run makes.
inline std::vector<InjectedFault> faultsOf(const std::function<void()>& cleanRun) {
    io_faults::arm(io_faults::Call::Read, 0, {});  // counting only
    cleanRun();
    const uint64_t reads = io_faults::callsSeen(io_faults::Call::Read);
    const uint64_t writes = io_faults::callsSeen(io_faults::Call::Write);
    const uint64_t syncs = io_faults::callsSeen(io_faults::Call::Sync);
    const uint64_t renames = io_faults::callsSeen(io_faults::Call::Rename);
    io_faults::disarm();
    std::vector<InjectedFault> faults;
    for (uint64_t k = 1; k <= reads; ++k) {
        faults.push_back({InjectedFault::ReadError, k});
        faults.push_back({InjectedFault::EmptyRead, k});
    }
    for (uint64_t k = 1; k <= writes; ++k) {
        faults.push_back({InjectedFault::WriteError, k});
        faults.push_back({InjectedFault::DiskFull, k});
    }
    for (uint64_t k = 1; k <= syncs; ++k) faults.push_back({InjectedFault::SyncError, k});
    for (uint64_t k = 1; k <= renames; ++k) faults.push_back({InjectedFault::RenameError, k});
    return faults;
}

}  // namespace kwx::test
