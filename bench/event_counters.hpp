#pragma once
// Counts of one stretch of work, of every thread the process starts during
// it, through perf_event_open: the system calls entered (the kernel's
// raw_syscalls:sys_enter tracepoint, in total and for the calls a run is made
// of), and the user-space instructions retired where the machine exposes a
// hardware counter. The counters' own calls (their readings and a short
// wait) are measured on an empty stretch and taken off.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct SyscallCount {
    const char* name;  // "all", "other" or the call's name
    uint64_t count;
};

struct EventCounts {
    std::vector<SyscallCount> syscalls;  // "all" first, "other" last
    std::optional<uint64_t> instructions;
    uint64_t all_syscalls() const { return syscalls.front().count; }
};

class EventCounters {
public:
    // Throws when the system calls cannot be counted (no tracefs, or no right
    // to open tracepoint events), with what to do about it.
    EventCounters();
    ~EventCounters();
    EventCounters(const EventCounters&) = delete;
    EventCounters& operator=(const EventCounters&) = delete;

    void start();
    EventCounts stop();
    bool has_instructions() const { return instructions_fd_ >= 0; }

private:
    EventCounts read_counts();

    std::vector<int> syscall_fds_;  // all, then one per named call
    int instructions_fd_ = -1;
    EventCounts at_start_{}, overhead_{};
};

}  // namespace bench
