// Which volumes' change times tell a file rewritten in place: the local file
// systems that set a fine change time on every write, by the kernel's own
// numbers for them, and no other; a volume that cannot be asked is not
// trusted. Checked on the volumes this machine has mounted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <set>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

#include "core/fs/volume_times.hpp"
#include "temp_dir.hpp"

namespace {

// The kernel's numbers of the file systems that keep change times so.
const std::set<unsigned long> kTelling = {EXT4_SUPER_MAGIC,  TMPFS_MAGIC,      XFS_SUPER_MAGIC,
                                          BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC,
                                          RAMFS_MAGIC,       0x2FC12FC1 /* ZFS */};

TEST(VolumeTimes, AreTrustedOnTheLocalFileSystemsThatKeepThemAndNowhereElse) {
    TempDir dir;
    bool met_telling = false, met_other = false;
    for (const std::string& path : {dir.path(), std::string("/dev/shm"), std::string("/proc"), std::string("/sys"),
                                    std::string("/dev/pts"), std::string("/")}) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct statfs volume;
        if (fd < 0 || fstatfs(fd, &volume) != 0) {
            if (fd >= 0) close(fd);
            continue;
        }
        const bool telling = kTelling.count(static_cast<unsigned long>(volume.f_type)) != 0;
        (telling ? met_telling : met_other) = true;
        EXPECT_EQ(renamer::change_times_tell_rewrites(fd), telling) << path << ": type " << std::hex << volume.f_type;
        close(fd);
    }
    if (!met_telling || !met_other) GTEST_SKIP() << "this machine lacks a volume of either kind";
}

TEST(VolumeTimes, AreNotTrustedWhereTheVolumeCannotBeAsked) { EXPECT_FALSE(renamer::change_times_tell_rewrites(-1)); }

}  // namespace
