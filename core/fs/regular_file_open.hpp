#pragma once
// Opens an entry for reading only where it is a regular file, so that a name
// that leads to a device, a FIFO or a folder is, as far as the system lets a
// program tell, never opened for reading: opening a serial port, a terminal
// or a watchdog acts on it.
#include <mutex>
#include <sys/stat.h>

#include "core/fs/file_descriptor.hpp"
#include "core/fs/listed_kind.hpp"

namespace renamer {

// One per open directory: it keeps, from its first use to its end, the
// descriptor through which located files are reopened.
class RegularFileOpener {
public:
    // The entry `name` of the directory open as `directory` (symbolic links
    // followed), with its status in `info`: opened read-only, never blocking
    // and never as a controlling terminal, where it is a regular file; an
    // unopened descriptor otherwise. Where the system refuses, an unopened
    // descriptor with the refusal's errno in `error` (0 otherwise).
    //
    // An entry `listed` as a regular file is opened at once, links refused,
    // and its status read from the opened file: only what another process
    // put in its place since the listing, a FIFO or a device, can be opened
    // and then refused. Any other entry, and a listed one that turned out to
    // be a link, is first opened only to locate it (Linux's O_PATH), and
    // reopened for reading through the process's own /proc/self/fd only when
    // that is a regular file, the reopened file checked to be the located one.
    FileDescriptor open(int directory, const char* name, ListedKind listed, struct stat& info, int& error);

private:
    FileDescriptor open_located(int directory, const char* name, struct stat& info, int& error);
    // The kernel's /proc/self/fd, opened at the first need; -1 where there is none.
    int process_descriptors();

    std::once_flag process_descriptors_opened_;
    FileDescriptor process_descriptors_;
};

}  // namespace renamer
