/*
 * Defines renameat2 in the test program itself, so that calls to it land here before they reach
 * the C library. Each call waits, may be refused with EIO, is then passed on, and after a success
 * may raise signals. The tests steer this through the globals below, which keep their values until
 * a test resets them.
 */
#include "rename_interposer.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace rename_interposer {

std::string refused_source;
std::chrono::milliseconds delay{0};
std::vector<SignalAfterRename> signals_after_rename;

}  // namespace rename_interposer

#if defined(__linux__)
// The full path of `path` as looked up from `dir`, which may be a directory's
// descriptor.
static std::string path_from(int dir, const char* path) {
    if (dir == AT_FDCWD || path[0] == '/') return path;
    char target[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), target, sizeof target);
    if (n <= 0) return path;
    return std::string(target, static_cast<size_t>(n)) + "/" + path;
}

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) noexcept {
    using namespace rename_interposer;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    // A refused rename returns before the real call, so nothing moves and no signal's count goes
    // down.
    if (!refused_source.empty() && refused_source == path_from(old_dir, old_path)) {
        errno = EIO;
        return -1;
    }
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    const int result = real(old_dir, old_path, new_dir, new_path, flags);
    if (result == 0) {
        const int saved_errno = errno;
        // With `nth` 2 the first rename leaves 1 and the second reaches 0 and raises; later ones
        // go below zero, so each signal comes once.
        for (SignalAfterRename& s : signals_after_rename)
            if (--s.nth == 0) std::raise(s.signal);
        errno = saved_errno;
    }
    return result;
}
#endif
