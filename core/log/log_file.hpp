#pragma once
// A saved log read whole, for reading it back (log_reading.hpp).
#include <string>

namespace renamer {

// The bytes of the file at `path`; throws FsError where it cannot be read.
std::string read_log_file(const std::string& path);

}  // namespace renamer
