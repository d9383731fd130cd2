/*
 * Judges a volume by its file system type alone, asked through the open directory.
 */
#include "core/fs/volume_times.hpp"

#include <cstring>
#if defined(__linux__)
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace renamer {

bool change_times_tell_rewrites(int directory) {
    struct statfs volume;
    if (fstatfs(directory, &volume) != 0) return false;
#if defined(__linux__)
    // Taken as unsigned so that a value with its top bit set, such as 0x9123683E, also matches
    // where f_type is a signed 32-bit field.
    switch (static_cast<unsigned long>(volume.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0xF2F52010:  // F2FS
    case 0x2FC12FC1:  // ZFS
    case 0x794C7630:  // overlayfs
    case 0x858458F6:  // ramfs
        return true;
    default:
        return false;
    }
#else
    return std::strcmp(volume.f_fstypename, "apfs") == 0 || std::strcmp(volume.f_fstypename, "hfs") == 0;
#endif
}

}  // namespace renamer
