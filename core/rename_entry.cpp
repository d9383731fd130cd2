#include "core/rename_entry.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/directory_listing.hpp"
#include "core/fs_error.hpp"

namespace renamer {

namespace {

enum class NoReplace { renamed, exists, unsupported, failed };

// One atomic rename that fails with EEXIST rather than replace an entry.
// `from` and `to` are looked up from `dir` (AT_FDCWD for paths).
NoReplace rename_no_replace(int dir, const char* from, const char* to) {
#if defined(__linux__)
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return NoReplace::renamed;
    if (errno == EEXIST) return NoReplace::exists;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return NoReplace::unsupported;
    return NoReplace::failed;
#elif defined(__APPLE__)
    if (renameatx_np(dir, from, dir, to, RENAME_EXCL) == 0) return NoReplace::renamed;
    if (errno == EEXIST) return NoReplace::exists;
    if (errno == ENOTSUP || errno == EINVAL) return NoReplace::unsupported;
    return NoReplace::failed;
#else
    errno = ENOTSUP;
    return NoReplace::unsupported;
#endif
}

bool entry_status(int dir, const char* name, struct stat& info) {
    return fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Two names that lead to the very same entry, links not followed.
bool same_entry(int dir, const char* a, const char* b) {
    struct stat first, second;
    if (!entry_status(dir, a, first) || !entry_status(dir, b, second)) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool entry_present(int dir, const char* name) {
    struct stat info;
    return entry_status(dir, name, info);
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The rename itself, with `from` and `to` looked up from `dir`; `fail` throws
// for an error number with the entries' full paths, which are built only then.
template <typename Fail>
void rename_looked_up(int dir, const char* from, const char* to, const std::string& stara_nazwa,
                      const std::string& nowa_nazwa, const Fail& fail) {
    // A name with a separator would move the entry out of the directory.
    if (!is_plain_name(stara_nazwa) || !is_plain_name(nowa_nazwa)) fail(EINVAL, true);

    if (stara_nazwa == nowa_nazwa) {
        if (!entry_present(dir, from)) fail(ENOENT, false);
        return;
    }

    const auto plain_rename = [&] {
        if (renameat(dir, from, dir, to) != 0) fail(errno, true);
    };
    switch (rename_no_replace(dir, from, to)) {
    case NoReplace::renamed:
        return;
    case NoReplace::exists:
        if (!same_entry(dir, from, to)) fail(EEXIST, true);
        plain_rename();
        return;
    case NoReplace::unsupported:
        // This volume cannot refuse atomically; test just before the rename.
        if (entry_present(dir, to) && !same_entry(dir, from, to)) fail(EEXIST, true);
        plain_rename();
        return;
    case NoReplace::failed:
        fail(errno, true);
    }
}

}  // namespace

void rename_entry(const std::string& katalog, const std::string& stara_nazwa,
                  const std::string& nowa_nazwa) {
    const std::string stara_sciezka = join_path(katalog, stara_nazwa);
    const std::string nowa_sciezka = join_path(katalog, nowa_nazwa);
    rename_looked_up(AT_FDCWD, stara_sciezka.c_str(), nowa_sciezka.c_str(), stara_nazwa, nowa_nazwa,
                     [&](int error, bool both) {
                         if (both) throw_fs_error(error, stara_sciezka, nowa_sciezka);
                         throw_fs_error(error, stara_sciezka);
                     });
}

void rename_entry_at(int katalog_fd, const std::string& katalog, const std::string& stara_nazwa,
                     const std::string& nowa_nazwa) {
    rename_looked_up(katalog_fd, stara_nazwa.c_str(), nowa_nazwa.c_str(), stara_nazwa, nowa_nazwa,
                     [&](int error, bool both) {
                         if (both) throw_fs_error(error, join_path(katalog, stara_nazwa), join_path(katalog, nowa_nazwa));
                         throw_fs_error(error, join_path(katalog, stara_nazwa));
                     });
}

}  // namespace renamer
