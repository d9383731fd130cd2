#pragma once
// Whether a volume's change times tell a file rewritten in place from the
// file as it was: FAT through fusefat keeps no times up to date, exFAT
// keeps them to 2 seconds, and other FUSE or network volumes may do either.
namespace renamer {

// True for the local file systems known to set a change time of fine
// resolution on every write (ext2/3/4, tmpfs, XFS, Btrfs, F2FS, ZFS,
// overlayfs, ramfs; APFS and HFS+ on macOS); false for every other volume,
// and where the volume of the open directory `directory` cannot be learnt.
bool change_times_tell_rewrites(int directory);

}  // namespace renamer
