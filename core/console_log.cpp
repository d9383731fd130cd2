#include "core/console_log.hpp"

#include <cerrno>
#include <unistd.h>

#include "core/fs_error.hpp"
#include "core/log_escape.hpp"

namespace renamer {

void ConsoleLog::line(std::initializer_list<std::string_view> parts) {
    // Escaped before the line feed is added, so that the line feed is the
    // only one the line holds.
    buffer_.clear();
    for (const std::string_view part : parts) append_log_escaped(buffer_, part);
    buffer_.push_back('\n');
    const char* data = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = write_some(data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_fs_error(errno, "<standardowe wyjście>");
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

ssize_t ConsoleLog::write_some(const char* data, size_t size) { return ::write(fd_, data, size); }

}  // namespace renamer
