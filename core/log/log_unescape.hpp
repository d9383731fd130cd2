#pragma once
// Log lines read back: the names `kolvendar undo` takes back, and what the
// tests, the fuzz target and the stress run compare with the names they made.
#include <string>
#include <string_view>

namespace renamer {

// The text a log line was escaped from (see core/log/log_escape.hpp). A
// backslash that starts no escape of that list is kept as it stands.
std::string log_unescaped(std::string_view line);

}  // namespace renamer
