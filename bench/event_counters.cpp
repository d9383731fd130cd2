#include "event_counters.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <linux/perf_event.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

struct NamedCall {
    const char* name;
    long number;
};

// The calls the modes and floors are made of, and those that would betray
// extra work: each counted on its own, the rest as "other".
constexpr NamedCall kCalls[] = {
    {"openat", SYS_openat},     {"read", SYS_read},
    {"pread64", SYS_pread64},   {"close", SYS_close},
    {"fstat", SYS_fstat},       {"newfstatat", SYS_newfstatat},
    {"statx", SYS_statx},       {"lseek", SYS_lseek},
    {"renameat", SYS_renameat}, {"linkat", SYS_linkat},
    {"unlinkat", SYS_unlinkat}, {"renameat2", SYS_renameat2},
    {"write", SYS_write},       {"getdents64", SYS_getdents64},
    {"futex", SYS_futex},       {"mmap", SYS_mmap},
    {"munmap", SYS_munmap},     {"brk", SYS_brk},
};

const char* const kTracefs[] = {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"};

long sys_enter_id() {
    for (const char* root : kTracefs) {
        std::ifstream in(std::string(root) + "/events/raw_syscalls/sys_enter/id");
        long id = -1;
        if (in >> id) return id;
    }
    throw std::runtime_error(
        "no raw_syscalls:sys_enter tracepoint: mount tracefs (as root: mount -t tracefs nodev /sys/kernel/tracing)");
}

int open_event(perf_event_attr attr) {
    attr.size = sizeof attr;
    attr.disabled = 1;
    attr.inherit = 1;  // threads started in the stretch count as well
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

int open_sys_enter(long id, const char* filter) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.config = static_cast<uint64_t>(id);
    const int fd = open_event(attr);
    if (fd < 0) {
        throw std::runtime_error(std::string("cannot count system calls (perf_event_open: ") + std::strerror(errno) +
                                 "): run as root or lower /proc/sys/kernel/perf_event_paranoid to -1");
    }
    if (filter != nullptr && ioctl(fd, PERF_EVENT_IOC_SET_FILTER, filter) != 0) {
        close(fd);
        throw std::runtime_error(std::string("cannot filter system calls: ") + std::strerror(errno));
    }
    return fd;
}

void take_off(EventCounts& counts, const EventCounts& part) {
    for (size_t i = 0; i < counts.syscalls.size(); ++i) counts.syscalls[i].count -= part.syscalls[i].count;
    if (counts.instructions && part.instructions) *counts.instructions -= *part.instructions;
}

uint64_t value_of(int fd) {
    uint64_t value = 0;
    if (read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return 0;
    return value;
}

}  // namespace

EventCounters::EventCounters() {
    const long id = sys_enter_id();
    syscall_fds_.push_back(open_sys_enter(id, nullptr));
    for (const NamedCall& call : kCalls) {
        const std::string filter = "id == " + std::to_string(call.number);
        syscall_fds_.push_back(open_sys_enter(id, filter.c_str()));
    }
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    instructions_fd_ = open_event(attr);  // none on many virtual machines
    for (const int fd : syscall_fds_) ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
    if (instructions_fd_ >= 0) ioctl(instructions_fd_, PERF_EVENT_IOC_ENABLE, 0);
    start();
    overhead_ = stop();
}

EventCounters::~EventCounters() {
    for (const int fd : syscall_fds_) close(fd);
    if (instructions_fd_ >= 0) close(instructions_fd_);
}

// The counters run all the time and a stretch is the difference of two
// readings: a reset would not clear what exited threads have handed on.
void EventCounters::start() { at_start_ = read_counts(); }

EventCounts EventCounters::stop() {
    // A thread joined at the end of the stretch hands its counts on as it
    // exits, which may be just after the join returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EventCounts counts = read_counts();
    take_off(counts, at_start_);
    // The empty stretch measured at construction holds the counters' own calls.
    if (!overhead_.syscalls.empty()) take_off(counts, overhead_);
    return counts;
}

EventCounts EventCounters::read_counts() {
    EventCounts counts;
    counts.syscalls.push_back({"all", value_of(syscall_fds_[0])});
    uint64_t named = 0;
    for (size_t i = 0; i < std::size(kCalls); ++i) {
        const uint64_t n = value_of(syscall_fds_[i + 1]);
        counts.syscalls.push_back({kCalls[i].name, n});
        named += n;
    }
    counts.syscalls.push_back({"other", counts.syscalls[0].count - named});
    if (instructions_fd_ >= 0) counts.instructions = value_of(instructions_fd_);
    return counts;
}

}  // namespace bench
