#include "core/directory.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "core/fs_error.hpp"

namespace renamer {

namespace {

// Opened for lookups only where the system allows (O_PATH is Linux's).
#ifdef O_PATH
constexpr int kLookupOnly = O_PATH;
#else
constexpr int kLookupOnly = O_RDONLY;
#endif

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

Directory::Directory(std::string path)
    : path_(std::move(path)), fd_(open(path_.c_str(), kLookupOnly | O_DIRECTORY | O_CLOEXEC)) {}

std::string Directory::path_of(std::string_view name) const { return join_path(path_, name); }

int Directory::lookup_base() const { return fd_.is_open() ? fd_.get() : AT_FDCWD; }

const char* Directory::lookup_name(const std::string& name, std::string& scratch) const {
    if (fd_.is_open()) return name.c_str();
    scratch = path_of(name);
    return scratch.c_str();
}

std::vector<std::string> Directory::list() const {
    // A descriptor of its own for reading, opened from the run's one, so that
    // the listing is of the same directory as the renames.
    const int fd = fd_.is_open() ? openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw_fs_error(errno, path_);
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        const int error = errno;
        close(fd);
        throw_fs_error(error, path_);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) throw_fs_error(errno, path_);
            break;
        }
        if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
    }
    return names;
}

bool Directory::holds(const std::string& name) const {
    std::string scratch;
    struct stat info;
    return fstatat(lookup_base(), lookup_name(name, scratch), &info, 0) == 0;
}

bool Directory::holds_entry(const std::string& name) const {
    std::string scratch;
    struct stat info;
    return fstatat(lookup_base(), lookup_name(name, scratch), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Directory::same_entry(const std::string& a, const std::string& b) const {
    std::string scratch;
    struct stat first, second;
    if (fstatat(lookup_base(), lookup_name(a, scratch), &first, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (fstatat(lookup_base(), lookup_name(b, scratch), &second, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileDescriptor Directory::open_for_reading(const std::string& name) const {
    std::string scratch;
    const int fd = openat(lookup_base(), lookup_name(name, scratch), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw_fs_error(errno, path_of(name));
    return FileDescriptor(fd);
}

std::string join_path(std::string_view katalog, std::string_view name) {
    std::string path(katalog);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

}  // namespace renamer
