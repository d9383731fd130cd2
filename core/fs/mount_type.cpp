#include "core/fs/mount_type.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace renamer {

namespace {

// The mount's number, from the descriptor's own record ("mnt_id:\t<n>").
std::string mount_id_of(int fd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("mnt_id:", 0) == 0) {
            std::istringstream fields(line.substr(7));
            std::string id;
            fields >> id;
            return id;
        }
    return "";
}

}  // namespace

std::string mount_type_of(int fd) {
    const std::string id = mount_id_of(fd);
    if (id.empty()) return "";
    // "<id> <parent> <major:minor> <root> <mount point> <options> [<tags>...] - <type> <source> <options>"
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first != id) continue;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) return "";
        std::istringstream rest(line.substr(separator + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return "";
}

KindAnswers answers_of_mount_type(const std::string& type) {
    // Linux's own FAT and exFAT take the flag but have no hard links.
    if (type == "vfat" || type == "msdos" || type == "exfat") return {0, EPERM, false};
    // FUSE on libfuse 2 (fusefat; exfat-fuse, which mounts as fuseblk) gets
    // no rename flags from the kernel, and neither of these links.
    if (type == "fuse.fusefat") return {EINVAL, EPERM, true};
    if (type == "fuseblk") return {EINVAL, EPERM, false};
    // Where the type cannot be read, no plain rename onto a spelling is made.
    return {0, 0, type.empty()};
}

}  // namespace renamer
