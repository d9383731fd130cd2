#pragma once
// The line of a rename that happened. No entry may stay renamed without its
// line, and no line may say what did not happen: a rename whose line cannot
// be written is undone, so that the failure reported for it next is true.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/directory.hpp"

// One log line, given as its parts.
using LogLine = std::function<void(std::initializer_list<std::string_view>)>;

// Writes the success line of the rename of `stara` to `nowa`, just made in
// `katalog`. When the line cannot be written the entry is put back under
// `stara` and the line's failure returned, for the caller to report as the
// entry's failure. When it cannot be put back the rename stands, and a line
// saying that the name was changed but its line was lost is written in place
// of the success line; nothing is returned then, as for a logged rename.
// Throws only when not even that line can be written.
std::optional<std::string> log_rename_or_put_back(const renamer::Directory& katalog, const std::string& stara,
                                                  const std::string& nowa, const LogLine& log);
