#include "floor_run.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

constexpr size_t kHeadBytes = 64 * 1024;

void rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        throw std::runtime_error("floor: cannot rename " + from + ": " + std::strerror(errno));
}

void write_line(int fd, const std::string& line) {
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("floor: cannot write the log");
}

void read_head(const std::string& path) {
    static char buffer[kHeadBytes];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("floor: cannot open " + path);
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n < 0) throw std::runtime_error("floor: cannot read " + path);
}

std::vector<std::string> listing(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("floor: cannot list " + dir);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(d)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        names.emplace_back(n);
    }
    closedir(d);
    return names;
}

}  // namespace

FloorRun::FloorRun(const std::string& dir, const DataSet& set) : dir_(dir) {
    for (const PlannedEntry& entry : set.entries) {
        Step step;
        step.read_head = entry.kind == Kind::mp3_file;
        step.path = dir + "/" + entry.name;
        if (!entry.new_name.empty()) step.new_path = dir + "/" + entry.new_name;
        if (!entry.line.empty()) step.line = entry.line + "\n";
        if (!entry.image_new_name.empty()) {
            step.image_path = dir + "/" + entry.image_name;
            step.image_new_path = dir + "/" + entry.image_new_name;
            step.image_line = entry.image_line + "\n";
        }
        steps_.emplace(entry.name, std::move(step));
    }
}

void FloorRun::run(int log_fd) const {
    for (const std::string& name : listing(dir_)) {
        const auto found = steps_.find(name);
        if (found == steps_.end()) continue;  // a companion image: handled with its MP3 file
        const Step& step = found->second;
        if (step.read_head) read_head(step.path);
        if (!step.image_new_path.empty()) {
            rename_no_replace(step.image_path, step.image_new_path);
            write_line(log_fd, step.image_line);
        }
        if (!step.new_path.empty()) rename_no_replace(step.path, step.new_path);
        if (!step.line.empty()) write_line(log_fd, step.line);
    }
}

}  // namespace bench
