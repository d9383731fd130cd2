#pragma once
// The console log written to an unnamed temporary file and read back.
#include <string>
#include <vector>

#include "core/log/console_log.hpp"

class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    renamer::ConsoleLog& log() { return log_; }
    int fd() const { return fd_; }
    // The lines written so far; a last line without its line feed is marked.
    std::vector<std::string> lines() const;

private:
    int fd_;
    renamer::ConsoleLog log_;
};
