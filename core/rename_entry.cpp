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
NoReplace rename_no_replace(const std::string& from, const std::string& to) {
#if defined(__linux__)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return NoReplace::renamed;
    if (errno == EEXIST) return NoReplace::exists;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return NoReplace::unsupported;
    return NoReplace::failed;
#elif defined(__APPLE__)
    if (renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return NoReplace::renamed;
    if (errno == EEXIST) return NoReplace::exists;
    if (errno == ENOTSUP || errno == EINVAL) return NoReplace::unsupported;
    return NoReplace::failed;
#else
    errno = ENOTSUP;
    return NoReplace::unsupported;
#endif
}

// Two paths that lead to the very same entry, links not followed.
bool same_entry(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (lstat(a.c_str(), &first) != 0 || lstat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool entry_present(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void plain_rename(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) throw_fs_error(errno, from, to);
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void rename_entry(const std::string& katalog, const std::string& stara_nazwa,
                  const std::string& nowa_nazwa) {
    const std::string stara_sciezka = join_path(katalog, stara_nazwa);
    const std::string nowa_sciezka = join_path(katalog, nowa_nazwa);
    // A name with a separator would move the entry out of the directory.
    if (!is_plain_name(stara_nazwa) || !is_plain_name(nowa_nazwa))
        throw_fs_error(EINVAL, stara_sciezka, nowa_sciezka);

    if (stara_nazwa == nowa_nazwa) {
        if (!entry_present(stara_sciezka)) throw_fs_error(ENOENT, stara_sciezka);
        return;
    }

    switch (rename_no_replace(stara_sciezka, nowa_sciezka)) {
    case NoReplace::renamed:
        return;
    case NoReplace::exists:
        if (!same_entry(stara_sciezka, nowa_sciezka)) throw_fs_error(EEXIST, stara_sciezka, nowa_sciezka);
        plain_rename(stara_sciezka, nowa_sciezka);
        return;
    case NoReplace::unsupported:
        // This volume cannot refuse atomically; test just before the rename.
        if (entry_present(nowa_sciezka) && !same_entry(stara_sciezka, nowa_sciezka))
            throw_fs_error(EEXIST, stara_sciezka, nowa_sciezka);
        plain_rename(stara_sciezka, nowa_sciezka);
        return;
    case NoReplace::failed:
        throw_fs_error(errno, stara_sciezka, nowa_sciezka);
    }
}

}  // namespace renamer
