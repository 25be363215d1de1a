#include "io_fault_injection.h"

namespace kwx::io_faults {
namespace {

struct Armed {
    uint64_t callNumber = 0;  // 0: nothing armed
    Fault fault;
    uint64_t seen = 0;
};

Armed reads;
Armed writes;

Armed& slot(Call call) { return call == Call::Read ? reads : writes; }

std::optional<Fault> next(Armed& armed) {
    ++armed.seen;
    if (armed.callNumber != 0 && armed.seen == armed.callNumber) return armed.fault;
    return std::nullopt;
}

}  // namespace

void arm(Call call, uint64_t callNumber, Fault fault) {
    disarm();
    slot(call) = Armed{callNumber, fault, 0};
}

void disarm() {
    reads = Armed{};
    writes = Armed{};
}

uint64_t callsSeen(Call call) { return slot(call).seen; }

std::optional<Fault> nextRead() { return next(reads); }
std::optional<Fault> nextWrite() { return next(writes); }

}  // namespace kwx::io_faults
