#pragma once
// Bounded reads of an open file at given offsets.
#include <cstddef>
#include <string_view>
#include <sys/types.h>

namespace renamer {

// Reads up to `length` bytes at `offset` into `buffer`; returns how many the
// file held. A descriptor that cannot be read at an offset (a FIFO put in the
// file's place) or would block yields no bytes. Throws FsError, naming
// `path_for_messages`, when the system refuses the read.
std::size_t read_at(int file, char* buffer, std::size_t length, off_t offset, std::string_view path_for_messages);

}  // namespace renamer
