#pragma once
// The primitive operations that a run makes on its one open directory, each
// one system call (or what stands for it), every name relative to that
// directory. The rename rules, the listing and the reader are written over
// this interface alone, so that tests can put a volume of their own beneath
// them; the program's one implementation is DescriptorVolume.
//
// Every operation answers 0 or the system's error number; none throws.
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/fs/byte_source.hpp"
#include "core/fs/listed_kind.hpp"

namespace renamer {

// Whether a status call follows a symbolic link to what it leads to.
enum class Links { followed, not_followed };

class Volume {
public:
    virtual ~Volume() = default;

    // Every name ("." and ".." excluded) appended to `names` in the order the
    // volume returns them; where `until` is given, none after that one. Where
    // `kinds` is given, what the listing said each name was, one for each.
    virtual int list(std::vector<std::string>& names, const std::string* until = nullptr,
                     std::vector<ListedKind>* kinds = nullptr) = 0;
    virtual int status(const char* name, struct stat& info, Links links) = 0;
    // Refused with EEXIST where `to` is taken; EINVAL, ENOSYS or ENOTSUP
    // where the volume does not take the flag.
    virtual int rename_no_replace(const char* from, const char* to) = 0;
    // Replaces whatever `to` holds.
    virtual int rename(const char* from, const char* to) = 0;
    // A second name for the entry itself (a symbolic link is not followed).
    virtual int link(const char* from, const char* to) = 0;
    virtual int unlink(const char* name) = 0;
    // Read-only, never blocking on a FIFO, never a controlling terminal, and
    // only where `name` leads to a regular file (links followed): `info` is
    // the status of what it leads to, and `opened` stays unopened, with 0
    // answered, where that is not a regular file. `listed` is what the run's
    // listing said the entry was (see RegularFileOpener).
    virtual int open_for_reading(const char* name, ListedKind listed, OpenedFile& opened, struct stat& info) = 0;
    // Whether the volume sets change times that tell a file rewritten in
    // place from the file as it was.
    virtual bool change_times_tell_rewrites() = 0;
};

}  // namespace renamer
