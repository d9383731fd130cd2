#pragma once
// The file-system type of the mount a descriptor lies on, as the system's
// mount table names it ("ext4", "fuse.fusefat"): for the few volumes whose
// driver is known to misbehave in a way no call can tell.
#include <string>

namespace renamer {

// Empty where it cannot be told.
std::string mount_type_of(int fd);

}  // namespace renamer
