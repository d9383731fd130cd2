#pragma once
#include <string>

namespace renamer {

// Renames the entry `stara_nazwa` of `katalog` to `nowa_nazwa` and never
// replaces another entry, also against a concurrent creator: the rename itself
// refuses to replace. An identical name succeeds with nothing changed; a new
// name that the volume resolves to the very same entry (a change of letter
// case on a case-insensitive volume) is renamed. Throws FsError on failure,
// leaving both entries as they were. Names are plain names, no separator.
void rename_entry(const std::string& katalog, const std::string& stara_nazwa,
                  const std::string& nowa_nazwa);
// The same, with the names looked up from `katalog_fd`, a descriptor of
// `katalog` (O_PATH is enough); `katalog` only names the paths in failures.
void rename_entry_at(int katalog_fd, const std::string& katalog, const std::string& stara_nazwa,
                     const std::string& nowa_nazwa);

}  // namespace renamer
