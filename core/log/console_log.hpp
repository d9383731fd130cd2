#pragma once
// The run log: one line per event, UTF-8, written straight to its descriptor
// (no buffer that could hold back a line or repeat it after an error), since
// it is the only record of what was renamed.
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace renamer {

class ConsoleLog {
public:
    explicit ConsoleLog(int fd) : fd_(fd) {}
    virtual ~ConsoleLog() = default;
    ConsoleLog(const ConsoleLog&) = default;
    ConsoleLog& operator=(const ConsoleLog&) = default;
    // Writes `text`, its control characters and backslashes escaped (see
    // log_escape.hpp), and a line feed; throws FsError when the line did not reach
    // its destination, so that the caller can treat it as a failed step. A
    // destination that is full for now (EAGAIN) is waited for, an interrupted
    // write retried, and of a line that fails in a file nothing stays.
    void line(std::string_view text) { line({text}); }
    // One line of these parts one after another, built in the log's kept
    // buffer rather than joined into a text of their own first.
    void line(std::initializer_list<std::string_view> parts);

protected:
    int fd() const { return fd_; }
    // One write(2) of the line's bytes; the one seam through which tests make
    // a line fail as a device or a volume would.
    virtual ssize_t write_some(const char* data, size_t size);

private:
    void cut_back_line(size_t written);

    int fd_;
    std::string buffer_;
};

}  // namespace renamer
