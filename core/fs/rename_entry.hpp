#pragma once
#include <functional>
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
// lists the new spelling. Where the run has seen the volume (one that refuses
// the no-replace flag and hard links) fold every letter in which the names
// differ and a plain rename give each new letter (CaseRenameFacts), one
// plain rename does it, read back at once. Throws FsError on failure, leaving
// both entries as they were; where the entry could not be put back, the
// failure's text ends with the name it has now ("; wpis pozostał pod nazwą:
// '<path>'"). Names are plain names, no separator.
// The directory's RenameSteps, where it has one, is told of each move
// through a temporary name just before it is made.
void rename_entry(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa);

// The same for a run that lets a line wait (the case modes), where the
// directory has RenameSteps: where the rename is that one plain rename, the
// steps are told of it first (before_unchecked_rename) and it is made; where
// a plain rename to another spelling is not made on such a volume (fusefat,
// or one seen not to give it), a change of case goes through a temporary
// name, told first, by two steps each tested just before. Either way its
// spelling is read back later with others, its line then written through
// the steps (check_unchecked_renames); answers true then, and the caller
// writes no line. Any other rename first checks those that wait, then goes
// as rename_entry does, and answers false: the caller writes its line. One
// that fails checks those that wait before its failure is thrown.
bool rename_entry_line_may_wait(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa);

// Reads the directory once for the plain renames whose lines wait, and
// writes their lines through the steps, in order. The first found under
// another spelling (or all, where the directory cannot be read) goes back
// under its old name with every later one, each told through the steps
// ("Zmieniono: <new> -> <old>" after its way back), and FsError is thrown
// for it ("Invalid argument", or the read's error), ending with where an
// entry that could not go back stayed. A line that cannot be written sends
// its entry and every later one back the same way, and its failure is
// thrown. A run calls it at its end; rename_entry_line_may_wait calls it
// before any rename whose line does not wait.
void check_unchecked_renames(const Directory& katalog);

// A line of the run's own about the entry `name` (one passed over):
// `line(name)` is called at once where no rename's line waits, else after
// theirs, by check_unchecked_renames, so that the log keeps the listing's
// order. Its failure there is a failed line: the renames that wait after it
// go back. Inline, so that where nothing waits (every volume that takes the
// no-replace flag) it costs nothing.
template <typename Line>
void write_after_unchecked_renames(const Directory& katalog, const std::string& name, const Line& line) {
    if (katalog.unchecked_renames().waiting.empty()) {
        line(name);
        return;
    }
    katalog.unchecked_renames().waiting.push_back({{}, {}, [line, name] { line(name); }});
}

}  // namespace renamer
