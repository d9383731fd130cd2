#pragma once
// The file-system type of the mount a descriptor lies on, as the system's
// mount table names it ("ext4", "fuse.fusefat"): for the few volumes whose
// driver is known to misbehave in a way no call can tell, and for what a
// plan cannot learn by renaming.
#include <string>

#include "core/fs/volume.hpp"

namespace renamer {

// Empty where it cannot be told.
std::string mount_type_of(int fd);

// What a mount of that type answers, as far as the type tells; where it
// tells nothing, the answers of most kernel file systems (ext4, tmpfs).
KindAnswers answers_of_mount_type(const std::string& type);

}  // namespace renamer
