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
    // write retried, and a destination that takes no byte in
    // kMaxWritesWithoutProgress writes in a row fails the line (EIO). Of a
    // line that fails in a file nothing stays where its bytes are the last
    // of the file; otherwise (a pipe, a file opened over its old content,
    // one another writer wrote to since) the part that went stays, the
    // failure says so, and the next line begins with a line feed.
    static constexpr int kMaxWritesWithoutProgress = 16;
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
    // Where the written part of a line lies in a file: from `start` to `end`,
    // while `traceable`.
    struct WrittenPieces {
        off_t start = -1;
        off_t end = -1;
        bool traceable = true;
    };
    void note_short_write(WrittenPieces& pieces, size_t bytes);
    [[noreturn]] void fail_line(int error, size_t written, size_t line_break_before, const WrittenPieces& pieces);
    bool cut_back_line(const WrittenPieces& pieces);

    int fd_;
    std::string buffer_;
    bool partial_line_left_ = false;  // a failed line's part ends the destination
};

}  // namespace renamer
