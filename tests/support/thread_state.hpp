#pragma once
// What the kernel says of one of this process's threads, for tests that wait
// until a thread sleeps in a call.
#include <cstddef>
#include <fstream>
#include <string>
#include <sys/types.h>

// Whether the thread `tid` of this process sleeps in a call (waiting on a
// futex, a condition variable or a read included), by its state in /proc.
inline bool thread_sleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses.
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}
