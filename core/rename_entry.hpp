#pragma once
#include <string>

#include "core/directory.hpp"

namespace renamer {

// Renames the entry `stara_nazwa` of `katalog` to `nowa_nazwa` and never
// replaces another entry, also against a concurrent creator: the rename itself
// refuses to replace. An identical name succeeds with nothing changed; a new
// name that the volume resolves to the very same entry (a change of letter
// case on a case-insensitive volume) is renamed. Throws FsError on failure,
// leaving both entries as they were. Names are plain names, no separator.
void rename_entry(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa);

}  // namespace renamer
