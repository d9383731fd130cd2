#pragma once
// A log that holds the run at each line until the test lets it go on: a pipe
// in packet mode (O_DIRECT) with room for one packet, so that a line is
// written only once the reader has taken the line before it. With inotify
// on the directory, a test can then act at an exact point of a run: once the
// reader has taken all but the last of the lines before a rename, the run
// makes that rename and then waits to log it.
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

class OneLineAtATimeLog {
public:
    OneLineAtATimeLog() {
        int ends[2];
        if (pipe2(ends, O_DIRECT | O_CLOEXEC) != 0) return;
        read_fd_ = ends[0];
        write_fd_ = ends[1];
        room_ = fcntl(write_fd_, F_SETPIPE_SZ, static_cast<int>(sysconf(_SC_PAGESIZE)));
    }
    ~OneLineAtATimeLog() {
        close_writer();
        if (read_fd_ >= 0) close(read_fd_);
    }
    bool ready() const { return write_fd_ >= 0 && room_ == sysconf(_SC_PAGESIZE); }
    int write_fd() const { return write_fd_; }
    // Ends the reader's last read once the run is over.
    void close_writer() {
        if (write_fd_ >= 0) close(write_fd_);
        write_fd_ = -1;
    }
    // Takes the reader's end away: the run's next line fails with EPIPE.
    void close_reader() {
        if (read_fd_ >= 0) close(read_fd_);
        read_fd_ = -1;
    }
    // One line, as the log wrote it; false at the end.
    bool take_line(std::string& line) const {
        char packet[65536];
        const ssize_t n = read(read_fd_, packet, sizeof packet);
        if (n <= 0) return false;
        line.assign(packet, static_cast<size_t>(n));
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    }

    // The first `count` lines, kept in `into`; false when the log ended first.
    bool take_lines(int count, std::vector<std::string>& into) const {
        std::string line;
        for (int i = 0; i < count; ++i) {
            if (!take_line(line)) return false;
            into.push_back(line);
        }
        return true;
    }

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    long room_ = -1;
};

// Blocks until an entry of `names` appears in the watched directory under a
// rename; returns it, or an empty text when none came (a broken run).
inline std::string wait_for_rename_to(int inotify_fd, const std::vector<std::string>& names) {
    alignas(inotify_event) char events[4096];
    for (;;) {
        // Only a guard against a run that never gets there; the test does
        // not depend on time.
        pollfd ready{inotify_fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) return "";
        const ssize_t n = read(inotify_fd, events, sizeof events);
        if (n <= 0) return "";
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            if (std::find(names.begin(), names.end(), name) != names.end()) return name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// Renames into one directory, seen through inotify from the moment it is made.
class RenameWatch {
public:
    explicit RenameWatch(const std::string& dir) : fd_(inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RenameWatch() {
        if (fd_ >= 0) close(fd_);
    }
    RenameWatch(const RenameWatch&) = delete;
    RenameWatch& operator=(const RenameWatch&) = delete;

    bool ready() const { return fd_ >= 0; }
    std::string wait_for_rename_to(const std::vector<std::string>& names) const {
        return ::wait_for_rename_to(fd_, names);
    }

private:
    int fd_;
};
