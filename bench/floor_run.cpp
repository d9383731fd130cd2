/*
 * Carries out a data set's expected outcome directly, with no renaming rules applied at run time.
 * The constructor turns the entries into steps keyed by their old names; run() lists the
 * directory, looks each listed name up and lets take_step() do the reads, renames and log writes.
 * A failed open, read, rename or write throws and leaves the directory partly renamed. A repeated
 * run needs the entries back under their old names, as others are passed by without an error.
 */
#include "floor_run.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "core/fs/file_descriptor.hpp"

namespace bench {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;
// Room for a few thousand entries per getdents64 call.
constexpr size_t kListingBytes = 256 * 1024;

[[noreturn]] void fail(const std::string& what, const char* name) {
    throw std::runtime_error("floor: cannot " + what + " " + name + ": " + std::strerror(errno));
}

// A short write counts as a failure instead of being continued, so each line costs exactly one
// call.
void write_line(int fd, const std::string& line) {
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("floor: cannot write the log");
}

void read_head(int dir_fd, const char* name) {
    static char buffer[kHeadBytes];
    const int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open", name);
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n < 0) fail("read", name);
}

// Each test runs only if the one before it leaves the answer open, so a short name is never read
// past its terminator; "..." does not match.
bool is_dot_entry(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

}  // namespace

FloorRun::FloorRun(const std::string& dir, const DataSet& set, RenameCall call) : dir_(dir), call_(call) {
    for (const PlannedEntry& entry : set.entries) {
        Step step;
        step.read_head = entry.kind == Kind::mp3_file;
        step.new_name = entry.new_name;
        if (!entry.line.empty()) step.line = entry.line + "\n";
        if (!entry.image_new_name.empty()) {
            step.image_name = entry.image_name;
            step.image_new_name = entry.image_new_name;
            step.image_line = entry.image_line + "\n";
        }
        steps_.emplace(entry.name, std::move(step));
    }
}

void FloorRun::rename_one(int dir_fd, const char* from, const char* to) const {
    // With the plain call a file already at the new name would be silently replaced; with
    // RENAME_NOREPLACE the call fails and the run throws.
    const int result = call_ == RenameCall::plain ? renameat(dir_fd, from, dir_fd, to)
                                                  : renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE);
    if (result != 0) fail("rename", from);
}

// The order matters: the head is read while the file still has its old name, and each rename's log
// line is written only once that rename has succeeded.
void FloorRun::take_step(int dir_fd, const char* name, const Step& step, int log_fd) const {
    if (step.read_head) read_head(dir_fd, name);
    if (!step.image_new_name.empty()) {
        rename_one(dir_fd, step.image_name.c_str(), step.image_new_name.c_str());
        write_line(log_fd, step.image_line);
    }
    if (!step.new_name.empty()) rename_one(dir_fd, name, step.new_name.c_str());
    if (!step.line.empty()) write_line(log_fd, step.line);
}

// The whole listing is read before the first rename, as the modes take their
// snapshot first: a renamed entry must not turn up again.
void FloorRun::run(int log_fd) const {
    std::string listing;
    const renamer::FileDescriptor dir(open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.is_open()) fail("open", dir_.c_str());
    static char buffer[kListingBytes];
    for (;;) {
        const ssize_t n = getdents64(dir.get(), buffer, sizeof buffer);
        if (n < 0) fail("list", dir_.c_str());
        if (n == 0) break;
        listing.append(buffer, static_cast<size_t>(n));
    }
    for (size_t at = 0; at < listing.size();) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing.data() + at);
        // Records vary in length, so d_reclen leads to the next one. Stepping on before the checks
        // lets both continue statements below move forward.
        at += entry->d_reclen;
        if (is_dot_entry(entry->d_name)) continue;
        const auto found = steps_.find(std::string_view(entry->d_name));
        if (found == steps_.end()) continue;  // a companion image: handled with its MP3 file
        take_step(dir.get(), entry->d_name, found->second, log_fd);
    }
}

}  // namespace bench
