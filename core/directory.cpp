#include "core/directory.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "core/case_mapping.hpp"
#include "core/fs_error.hpp"
#include "core/regular_file_open.hpp"
#include "core/volume_times.hpp"

namespace renamer {

namespace {

// Opened for lookups only where the system allows (O_PATH is Linux's).
#ifdef O_PATH
constexpr int kLookupOnly = O_PATH;
#else
constexpr int kLookupOnly = O_RDONLY;
#endif

#if !defined(__linux__)
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
#endif

// Both ways, so that letters with two lower-case forms (σ, ς) match too.
bool same_letters_in_any_case(const std::string& a, const std::string& b) {
    return name_in_case(a, LetterCase::lower) == name_in_case(b, LetterCase::lower) ||
           name_in_case(a, LetterCase::upper) == name_in_case(b, LetterCase::upper);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

Directory::Directory(std::string path)
    : path_(std::move(path)), fd_(open(path_.c_str(), kLookupOnly | O_DIRECTORY | O_CLOEXEC)),
      open_error_(fd_.is_open() ? 0 : errno) {}

std::string Directory::path_of(std::string_view name) const { return join_path(path_, name); }

// Calls `visit` with every name ("." and ".." excluded) until it returns false.
template <typename Visit>
void Directory::for_each_name(Visit&& visit) const {
    // The open's failure is the listing's: a directory made under the path
    // since is not the run's.
    if (!fd_.is_open()) throw_fs_error(open_error_, path_);
    // A descriptor of its own for reading, opened from the run's one, so that
    // the listing is of the same directory as the renames.
    const int fd = openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw_fs_error(errno, path_);
    const FileDescriptor reading(fd);
#if defined(__linux__)
    // The kernel's records read straight, a few thousand entries a call; the
    // C library's stream would read 32 KiB a call after a status call of its own.
    constexpr std::size_t kRecords = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kRecords]);
    for (;;) {
        const ssize_t n = getdents64(fd, buffer.get(), kRecords);
        if (n < 0) throw_fs_error(errno, path_);
        if (n == 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            if (!is_dot_entry(entry->d_name) && !visit(entry->d_name)) return;
            at += entry->d_reclen;
        }
    }
#else
    // The stream takes a descriptor of its own, closed with it.
    const int streamed = dup(fd);
    if (streamed < 0) throw_fs_error(errno, path_);
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(streamed));
    if (!dir) {
        const int error = errno;
        close(streamed);
        throw_fs_error(error, path_);
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) throw_fs_error(errno, path_);
            return;
        }
        if (!is_dot_entry(entry->d_name) && !visit(entry->d_name)) return;
    }
#endif
}

std::vector<std::string> Directory::list() const {
    std::vector<std::string> names;
    for_each_name([&](const char* name) {
        names.emplace_back(name);
        return true;
    });
    known_.take_listing(names);
    return names;
}

bool Directory::lists_exactly(const std::string& name) const {
    bool found = false;
    for_each_name([&](const char* listed) {
        found = name == listed;
        return !found;
    });
    return found;
}

bool Directory::may_be_same_entry(const std::string& name, const std::string& own_name) const {
    // A known name settles the question at once: if known_ knows "A.txt", it is not taken for
    // "a.txt" although the letters match. The status calls of same_entry come last and are made
    // only when the letters differ.
    return !known_.knows(name) && (same_letters_in_any_case(name, own_name) || same_entry(name, own_name));
}

bool Directory::holds_other_entry(const std::string& name, const std::string& own_name) const {
    return name != own_name && holds_entry(name) && !may_be_same_entry(name, own_name);
}

bool Directory::holds(const std::string& name) const {
    struct stat info;
    return fstatat(fd_.get(), name.c_str(), &info, 0) == 0;
}

bool Directory::holds_entry(const std::string& name) const {
    struct stat info;
    return fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Directory::same_entry(const std::string& a, const std::string& b) const {
    struct stat first, second;
    if (fstatat(fd_.get(), a.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (fstatat(fd_.get(), b.c_str(), &second, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<FileIdentity> Directory::identity(const std::string& name) const {
    struct stat info;
    if (fstatat(fd_.get(), name.c_str(), &info, 0) != 0) return std::nullopt;
    return identity_of(info);
}

FileDescriptor Directory::open_for_reading(const std::string& name, struct stat& info) const {
    int error = 0;
    FileDescriptor file = open_regular_file(fd_.get(), name.c_str(), info, error);
    if (error != 0) throw_fs_error(error, path_of(name));
    return file;
}

bool Directory::change_times_tell_rewrites() const { return renamer::change_times_tell_rewrites(fd_.get()); }

std::string join_path(std::string_view katalog, std::string_view name) {
    std::string path;
    join_path_into(path, katalog, name);
    return path;
}

void join_path_into(std::string& path, std::string_view katalog, std::string_view name) {
    // `path` is overwritten before `name` is read, so `name` must not point into it. "a" with "b"
    // gives "a/b", and so does "a/" with "b".
    path.assign(katalog);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
}

}  // namespace renamer
