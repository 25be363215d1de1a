/*
 * Counts the file layer's system calls by kind and hands out one chosen fault when the count
 * reaches the armed number. Arming clears all four slots first, so at most one fault is pending
 * and every count restarts.
 */
#include "io_fault_injection.h"

namespace kwx::io_faults {
namespace {

struct Armed {
    uint64_t callNumber = 0;  // 0: nothing armed
    Fault fault;
    uint64_t seen = 0;
};

Armed armedCalls[4];  // by Call

Armed& slot(Call call) { return armedCalls[static_cast<int>(call)]; }

std::optional<Fault> next(Armed& armed) {
    ++armed.seen;
    // Equality makes the fault fire once: armed for call 3, calls 1, 2 and 4 pass.
    if (armed.callNumber != 0 && armed.seen == armed.callNumber) return armed.fault;
    return std::nullopt;
}

}  // namespace

void arm(Call call, uint64_t callNumber, Fault fault) {
    disarm();
    slot(call) = Armed{callNumber, fault, 0};
}

void disarm() {
    for (Armed& armed : armedCalls) armed = Armed{};
}

uint64_t callsSeen(Call call) { return slot(call).seen; }

std::optional<Fault> nextRead() { return next(slot(Call::Read)); }
std::optional<Fault> nextWrite() { return next(slot(Call::Write)); }
std::optional<Fault> nextSync() { return next(slot(Call::Sync)); }
std::optional<Fault> nextRename() { return next(slot(Call::Rename)); }

}  // namespace kwx::io_faults
