#include "core/log/console_log.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fs/fs_error.hpp"
#include "core/log/log_escape.hpp"

namespace renamer {

namespace {

constexpr const char* kDestination = "<standardowe wyjście>";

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
    // Escaped before the line feed is added, so that the line feed is the
    // only one the line holds.
    buffer_.clear();
    append_log_escaped(buffer_, parts);
    buffer_.push_back('\n');
    size_t written = 0;
    while (written < buffer_.size()) {
        const ssize_t n = write_some(buffer_.data() + written, buffer_.size() - written);
        if (n >= 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            wait_until_writable(fd_);
            continue;
        }
        cut_back_line(written);
        throw_fs_error(error, kDestination);
    }
}

// A file keeps no half line: what was written of a failed line is cut off
// again, so that the log ends with the last whole line. A pipe or a terminal
// has taken the bytes already; nothing can be done there.
void ConsoleLog::cut_back_line(size_t written) {
    struct stat info;
    if (written == 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < static_cast<off_t>(written)) return;
    const off_t line_start = end - static_cast<off_t>(written);
    if (::ftruncate(fd_, line_start) == 0) ::lseek(fd_, line_start, SEEK_SET);
}

ssize_t ConsoleLog::write_some(const char* data, size_t size) { return ::write(fd_, data, size); }

}  // namespace renamer
