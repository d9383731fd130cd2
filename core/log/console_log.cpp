#include "core/log/console_log.hpp"

#include <cerrno>
#include <poll.h>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fs/fs_error.hpp"
#include "core/log/log_escape.hpp"

namespace renamer {

namespace {

constexpr const char* kDestination = "<standardowe wyjście>";
// Ends the failure's text where part of the failed line stayed behind.
constexpr const char* kPartialLineLeft = "; w dzienniku pozostał niepełny wiersz";

// Blocks until `fd` takes bytes again: a non-blocking standard output that is
// full is waited out, not taken for a failure.
void wait_until_writable(int fd) {
    pollfd writable{fd, POLLOUT, 0};
    while (::poll(&writable, 1, -1) < 0) {
        if (errno != EINTR) throw_fs_error(errno, kDestination);
    }
}

}  // namespace

void ConsoleLog::line(std::initializer_list<std::string_view> parts) {
    buffer_.clear();
    // A part of a failed line that stayed behind is ended first, so that
    // this line is a line of its own.
    const size_t line_break_before = partial_line_left_ ? 1 : 0;
    if (partial_line_left_) buffer_.push_back('\n');
    // Escaped before the line feed is added, so that the line feed is the
    // only one the line holds.
    append_log_escaped(buffer_, parts);
    buffer_.push_back('\n');
    size_t written = 0;
    int writes_without_progress = 0;
    WrittenPieces pieces;
    while (written < buffer_.size()) {
        const ssize_t n = write_some(buffer_.data() + written, buffer_.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            writes_without_progress = 0;
            if (written < buffer_.size()) note_short_write(pieces, static_cast<size_t>(n));
            continue;
        }
        // A destination that takes nothing and reports no error (a FUSE file
        // whose write answers 0) would be asked for ever.
        const int error = n == 0 ? EIO : errno;
        if (n == 0 && ++writes_without_progress < kMaxWritesWithoutProgress) continue;
        if (n < 0 && error == EINTR) continue;
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            wait_until_writable(fd_);
            continue;
        }
        fail_line(error, written, line_break_before, pieces);
    }
    partial_line_left_ = false;
}

// What of the failed line stays behind decides what the failure says: a
// part of it that could not be cut back is told, and ended by the next line.
void ConsoleLog::fail_line(int error, size_t written, size_t line_break_before, const WrittenPieces& pieces) {
    if (written == 0 || cut_back_line(pieces)) throw_fs_error(error, kDestination);
    // Where only the line feed before the line went, the earlier part is
    // ended and nothing of this line stayed.
    partial_line_left_ = written > line_break_before;
    if (!partial_line_left_) throw_fs_error(error, kDestination);
    throw FsError(error, std::generic_category().message(error) + ": '" + kDestination + "'" + kPartialLineLeft);
}

// Where the file offset stands after each write that took part of the line
// only; the one way to tell afterwards that the line's bytes lie together
// at the file's end. A line taken whole by one write, the common case,
// costs no call here.
void ConsoleLog::note_short_write(WrittenPieces& pieces, size_t bytes) {
    if (!pieces.traceable) return;
    const off_t after = ::lseek(fd_, 0, SEEK_CUR);
    const off_t before = after - static_cast<off_t>(bytes);
    // Another writer's bytes between two pieces (a file shared through
    // O_APPEND, or one open file shared with another process).
    if (after < 0 || before < 0 || (pieces.end >= 0 && before != pieces.end)) {
        pieces.traceable = false;
        return;
    }
    if (pieces.start < 0) pieces.start = before;
    pieces.end = after;
}

// A file keeps no half line where the half is the program's own: what was
// written of a failed line is cut off again, so that the log ends with the
// last whole line. Only where the line's bytes lie together and end the
// file: bytes after them are someone else's (a file opened read-write over
// its old content, another writer that appended since), and cutting there
// would destroy them. A pipe or a terminal has taken the bytes already.
// **Remaining window:** a writer that appends between the size check and
// the cut loses what it wrote.
bool ConsoleLog::cut_back_line(const WrittenPieces& pieces) {
    struct stat info;
    if (!pieces.traceable || pieces.start < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != pieces.end)
        return false;
    if (::ftruncate(fd_, pieces.start) != 0) return false;
    ::lseek(fd_, pieces.start, SEEK_SET);
    return true;
}

ssize_t ConsoleLog::write_some(const char* data, size_t size) { return ::write(fd_, data, size); }

}  // namespace renamer
