#include "core/rename_entry.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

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

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void rename_entry(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    // Full paths are built only for a failure text.
    const auto fail = [&](int error, bool both) {
        if (both) throw_fs_error(error, katalog.path_of(stara_nazwa), katalog.path_of(nowa_nazwa));
        throw_fs_error(error, katalog.path_of(stara_nazwa));
    };
    // A name with a separator would move the entry out of the directory.
    if (!is_plain_name(stara_nazwa) || !is_plain_name(nowa_nazwa)) fail(EINVAL, true);

    if (stara_nazwa == nowa_nazwa) {
        if (!katalog.holds_entry(stara_nazwa)) fail(ENOENT, false);
        return;
    }

    std::string old_scratch, new_scratch;
    const int dir = katalog.lookup_base();
    const char* from = katalog.lookup_name(stara_nazwa, old_scratch);
    const char* to = katalog.lookup_name(nowa_nazwa, new_scratch);
    const auto plain_rename = [&] {
        if (renameat(dir, from, dir, to) != 0) fail(errno, true);
    };
    switch (rename_no_replace(dir, from, to)) {
    case NoReplace::renamed:
        return;
    case NoReplace::exists:
        if (!katalog.same_entry(stara_nazwa, nowa_nazwa)) fail(EEXIST, true);
        plain_rename();
        return;
    case NoReplace::unsupported:
        // This volume cannot refuse atomically; test just before the rename.
        if (katalog.holds_entry(nowa_nazwa) && !katalog.same_entry(stara_nazwa, nowa_nazwa)) fail(EEXIST, true);
        plain_rename();
        return;
    case NoReplace::failed:
        fail(errno, true);
    }
}

}  // namespace renamer
