#pragma once
// Opens an entry for reading only once it is known to be a regular file, so
// that a name that leads to a device, a FIFO or a folder is never opened
// for reading: opening a serial port, a terminal or a watchdog acts on it.
#include <sys/stat.h>

#include "core/fs/file_descriptor.hpp"

namespace renamer {

// The entry `name` of the directory open as `directory` (symbolic links
// followed), with its status in `info`. Opened read-only, never blocking and
// never as a controlling terminal, where it is a regular file; an unopened
// descriptor otherwise. Where the system can (Linux), the entry is first
// opened only to locate it and its status read from that descriptor, which
// is then reopened for reading, so that the file read is the one whose kind
// was checked. Where the system refuses, an unopened descriptor with the
// refusal's errno in `error` (0 otherwise).
FileDescriptor open_regular_file(int directory, const char* name, struct stat& info, int& error);

}  // namespace renamer
