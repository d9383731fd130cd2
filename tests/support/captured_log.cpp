/*
 * Gives a console log a nameless temporary file to write to, and splits what was written back into
 * lines.
 */
#include "captured_log.hpp"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

CapturedLog::CapturedLog() : fd_(-1), log_(-1) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("tmpfile failed");
    // The duplicate keeps the file alive after fclose has closed the stream's own descriptor.
    fd_ = dup(fileno(file));
    std::fclose(file);
    log_ = renamer::ConsoleLog(fd_);
}

CapturedLog::~CapturedLog() { close(fd_); }

std::vector<std::string> CapturedLog::lines() const {
    std::string content;
    char buffer[65536];
    for (off_t offset = 0;;) {
        // pread leaves the file offset alone, so reading between writes does not move where the
        // log continues.
        const ssize_t n = pread(fd_, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    if (start < content.size()) lines.push_back(content.substr(start) + "<no line feed>");
    return lines;
}
