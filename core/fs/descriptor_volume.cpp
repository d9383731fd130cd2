#include "core/fs/descriptor_volume.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/fs/volume_times.hpp"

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

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A listing's record type as what the open for reading cares about.
ListedKind listed_kind(unsigned char type) { return type == DT_REG ? ListedKind::regular_file : ListedKind::other; }

// 0 for a call that succeeded, else its errno.
int outcome(int result) { return result == 0 ? 0 : errno; }

}  // namespace

DescriptorVolume::DescriptorVolume(const std::string& path)
    : fd_(open(path.c_str(), kLookupOnly | O_DIRECTORY | O_CLOEXEC)), open_error_(fd_.is_open() ? 0 : errno) {}

int DescriptorVolume::list(std::vector<std::string>& names, const std::string* until, std::vector<ListedKind>* kinds) {
    // The open's failure is the listing's: a directory made under the path
    // since is not the run's.
    if (!fd_.is_open()) return open_error_;
    // A descriptor of its own for reading, opened from the run's one, so that
    // the listing is of the same directory as the renames.
    const int fd = openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const FileDescriptor reading(fd);
#if defined(__linux__)
    // The kernel's records read straight, a few thousand entries a call; the
    // C library's stream would read 32 KiB a call after a status call of its own.
    constexpr std::size_t kRecords = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kRecords]);
    for (;;) {
        const ssize_t n = getdents64(fd, buffer.get(), kRecords);
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            if (!is_dot_entry(entry->d_name)) {
                names.emplace_back(entry->d_name);
                if (kinds != nullptr) kinds->push_back(listed_kind(entry->d_type));
                if (until != nullptr && names.back() == *until) return 0;
            }
            at += entry->d_reclen;
        }
    }
#else
    // The stream takes a descriptor of its own, closed with it.
    const int streamed = dup(fd);
    if (streamed < 0) return errno;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(streamed));
    if (!dir) {
        const int error = errno;
        close(streamed);
        return error;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) return errno;
        if (!is_dot_entry(entry->d_name)) {
            names.emplace_back(entry->d_name);
            if (kinds != nullptr) kinds->push_back(listed_kind(entry->d_type));
            if (until != nullptr && names.back() == *until) return 0;
        }
    }
#endif
}

int DescriptorVolume::status(const char* name, struct stat& info, Links links) {
    return outcome(fstatat(fd_.get(), name, &info, links == Links::followed ? 0 : AT_SYMLINK_NOFOLLOW));
}

int DescriptorVolume::rename_no_replace(const char* from, const char* to) {
#if defined(__linux__)
    return outcome(renameat2(fd_.get(), from, fd_.get(), to, RENAME_NOREPLACE));
#elif defined(__APPLE__)
    return outcome(renameatx_np(fd_.get(), from, fd_.get(), to, RENAME_EXCL));
#else
    (void)from;
    (void)to;
    return ENOTSUP;
#endif
}

int DescriptorVolume::rename(const char* from, const char* to) {
    return outcome(renameat(fd_.get(), from, fd_.get(), to));
}

int DescriptorVolume::link(const char* from, const char* to) {
    return outcome(linkat(fd_.get(), from, fd_.get(), to, 0));
}

int DescriptorVolume::unlink(const char* name) { return outcome(unlinkat(fd_.get(), name, 0)); }

int DescriptorVolume::open_for_reading(const char* name, ListedKind listed, OpenedFile& opened, struct stat& info) {
    int error = 0;
    opened.open(opener_.open(fd_.get(), name, listed, info, error));
    return error;
}

bool DescriptorVolume::change_times_tell_rewrites() { return renamer::change_times_tell_rewrites(fd_.get()); }

}  // namespace renamer
