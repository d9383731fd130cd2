#pragma once
// A log whose writes fail as a device's might, from a chosen line on: the
// first line that begins with `prefix` after `passed` such lines, and the
// `failures - 1` lines after it, fail with `error`; the others reach the
// descriptor.
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/log/console_log.hpp"

class FailingLog : public renamer::ConsoleLog {
public:
    FailingLog(int fd, std::string prefix, int failures, int error, int passed = 0)
        : ConsoleLog(fd), prefix_(std::move(prefix)), failures_left_(failures), error_(error), passed_left_(passed) {}

    // Called with the line at its first failed write, before it fails.
    std::function<void(std::string_view line)> on_failure;

protected:
    ssize_t write_some(const char* data, size_t size) override {
        const std::string_view line(data, size);
        if (!failing_ && line.starts_with(prefix_) && passed_left_ > 0) {
            --passed_left_;
            return ConsoleLog::write_some(data, size);
        }
        if (failures_left_ > 0 && (failing_ || line.starts_with(prefix_))) {
            failing_ = true;
            --failures_left_;
            if (on_failure) on_failure(line);
            errno = error_;
            return -1;
        }
        return ConsoleLog::write_some(data, size);
    }

private:
    std::string prefix_;
    int failures_left_;
    int error_;
    int passed_left_;
    bool failing_ = false;
};
