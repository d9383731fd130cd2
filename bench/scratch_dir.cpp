/*
 * Puts a data set on disk, works out which names it should show before and after a run, and undoes
 * the run by renaming back. create_entries comes first; restore expects a complete run, since each
 * rename back must succeed. sorted_names lists the real directory while names_before and
 * names_after work from the plan alone, and all three sort alike so that their results compare
 * directly. ScratchDir and LogFile own what they create and remove it when destroyed.
 */
#include "scratch_dir.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "mp3_bytes.hpp"
#include "tests/support/file_writes.hpp"

namespace bench {

namespace fs = std::filesystem;

namespace {

// Just the signature: the mode never reads an image.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

void rename_back(const std::string& dir, const std::string& from, const std::string& to, RenameCall call) {
    const std::string a = dir + "/" + from;
    const std::string b = dir + "/" + to;
    // With RENAME_NOREPLACE an occupied old name makes the call fail instead of losing the entry
    // there; a plain rename would silently replace a file.
    const int result = call == RenameCall::plain ? rename(a.c_str(), b.c_str())
                                                 : renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE);
    require(result == 0, "cannot restore " + a + ": " + std::strerror(errno));
}

}  // namespace

void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

std::string tmpfs_root() {
    struct stat info;
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path().string();
}

ScratchDir::ScratchDir(const std::string& label) {
    // mkdtemp writes the chosen letters over the six X's, so it needs a string it may change, and
    // the path is taken from it only afterwards.
    std::string pattern = tmpfs_root() + "/renamer-" + label + "-XXXXXX";
    require(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed under " + tmpfs_root());
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void create_entries(const std::string& dir, const DataSet& set) {
    for (const PlannedEntry& entry : set.entries) {
        const std::string path = dir + "/" + entry.name;
        switch (entry.kind) {
        case Kind::empty_file:
            write_new_file(path, "");
            break;
        case Kind::mp3_file:
            write_new_file(path, mp3_file(entry.performer, entry.title));
            break;
        case Kind::folder:
            require(mkdir(path.c_str(), 0755) == 0, "cannot create folder " + path);
            break;
        }
        if (!entry.image_name.empty()) write_new_file(dir + "/" + entry.image_name, kPngSignature);
    }
}

std::vector<std::string> sorted_names(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    require(d != nullptr, "cannot list " + dir);
    while (const dirent* entry = readdir(d)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> names_before(const DataSet& set) {
    std::vector<std::string> names;
    for (const PlannedEntry& entry : set.entries) {
        names.push_back(entry.name);
        if (!entry.image_name.empty()) names.push_back(entry.image_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> names_after(const DataSet& set) {
    std::vector<std::string> names;
    for (const PlannedEntry& entry : set.entries) {
        names.push_back(entry.new_name.empty() ? entry.name : entry.new_name);
        if (!entry.image_name.empty())
            names.push_back(entry.image_new_name.empty() ? entry.image_name : entry.image_new_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Goes through the entries in plan order, so each old name must be free at its turn. With a to b
// planned before b to c, b goes back to a first and leaves room for c; in the opposite order c
// would find b still taken.
void restore(const std::string& dir, const DataSet& set, RenameCall call) {
    for (const PlannedEntry& entry : set.entries) {
        // An entry planned to keep its name is passed over, because a no-replace rename onto
        // itself fails: the target exists.
        if (!entry.new_name.empty() && entry.new_name != entry.name) rename_back(dir, entry.new_name, entry.name, call);
        if (!entry.image_new_name.empty() && entry.image_new_name != entry.image_name)
            rename_back(dir, entry.image_new_name, entry.image_name, call);
    }
}

LogFile::LogFile(const std::string& path)
    : path_(path), fd_(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    require(fd_ >= 0, "cannot open the log " + path);
}

LogFile::~LogFile() {
    close(fd_);
    unlink(path_.c_str());
}

std::vector<std::string> LogFile::lines() const {
    std::string content;
    // A descriptor of its own, as fd_ is open for writing only; it also starts at the first byte
    // each time.
    const int in = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    require(in >= 0, "cannot read the log " + path_);
    char buffer[1 << 16];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<size_t>(n));
    close(in);
    std::vector<std::string> lines;
    size_t start = 0;
    // Blank lines are kept: "a", an empty line and "b", each ended by a line feed, give three
    // lines and leave start at 5, the whole size. A last line without its line feed leaves start
    // short of the size and is refused below; an empty log gives no lines.
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    require(start == content.size(), "the log ends without a line feed");
    return lines;
}

// Writers can go on using the same descriptor: O_APPEND puts the next write at the new end, where
// a kept offset would leave a gap of zero bytes.
void LogFile::clear() { require(ftruncate(fd_, 0) == 0, "cannot truncate the log " + path_); }

}  // namespace bench
