#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace renamer {

// The names of every entry of `katalog` ("." and ".." excluded) in the order
// the system returns them, complete before the caller renames anything. Names
// are the raw bytes: nothing is sorted, decoded or dropped.
std::vector<std::string> list_directory(const std::string& katalog);

// `katalog` joined with a name; no second separator when it already ends in one.
std::string join_path(std::string_view katalog, std::string_view name);

// Whether a path names an existing entry, following a symbolic link (a link
// whose target is missing counts as no entry).
bool entry_exists(const std::string& path);

}  // namespace renamer
