#pragma once
#include <string>

#include "core/fs/directory.hpp"

namespace renamer {

// Renames the entry `stara_nazwa` of `katalog` to `nowa_nazwa` and never
// replaces another entry, also against a concurrent creator: the rename itself
// refuses to replace (or, where the volume cannot, a new link does; only
// directories and volumes without hard links are left to a test just before).
// An identical name succeeds with nothing changed. A taken new name fails at
// once unless it may be the entry itself (Directory::may_be_same_entry: a
// change of letter case on a case-insensitive volume); then the entry goes
// there through a temporary name, and succeeds only when the directory then
// lists the new spelling. Where the run has seen the volume fold every
// letter in which the names differ and a plain rename give each new letter
// (CaseRenameFacts), one plain rename does it. Throws FsError on failure, leaving
// both entries as they were; where the entry could not be put back, the
// failure's text ends with the name it has now ("; wpis pozostał pod nazwą:
// '<path>'"). Names are plain names, no separator.
// The directory's RenameSteps, where it has one, is told of each move
// through a temporary name just before it is made.
void rename_entry(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa);

}  // namespace renamer
