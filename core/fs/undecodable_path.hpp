#pragma once
// A path that reached the program as text (the directory chooser's) in which
// every byte sequence that is not UTF-8 was shown as U+FFFD, the replacement
// character: such a text no longer tells which bytes the path had.
#include <string>

namespace renamer {

// Whether `path`, the UTF-8 of such a text, may stand for a path of other
// bytes: whether one of its components that holds U+FFFD reads, in its
// parent directory, as an entry whose name is not valid UTF-8 (with each run
// of its undecodable bytes as one U+FFFD). Where a parent cannot be listed,
// it cannot be told, and the answer is yes. A path without U+FFFD is read as
// it is, without a look at the file system.
bool may_stand_for_undecodable_bytes(const std::string& path);

}  // namespace renamer
