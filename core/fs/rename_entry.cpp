#include "core/fs/rename_entry.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>
#include <vector>
#include <unistd.h>

#include "core/fs/fs_error.hpp"
#include "core/fs/temporary_name_line.hpp"

namespace renamer {

namespace {

enum class Moved { renamed, exists, failed };

// The outcome of one step; `error` is the system's for `failed`.
struct Step {
    Moved moved;
    int error = 0;
    bool both_names = false;     // failed with the new link left: the entry has both names
    bool flag_refused = false;   // the volume refused the no-replace flag as beyond it
    bool links_refused = false;  // and a hard link
};

bool flag_unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

bool volume_lacks_hard_links(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Whether `name` still leads to the entry `before` describes: 0, ESRCH
// where it leads elsewhere or nowhere, else the status call's error. The
// same name both times: some volumes number two links of one file differently.
int still_the_entry(Volume& volume, const char* name, const struct stat& before) {
    struct stat now;
    const int error = volume.status(name, now, Links::not_followed);
    if (error == ENOENT) return ESRCH;
    if (error != 0) return error;
    return now.st_dev == before.st_dev && now.st_ino == before.st_ino ? 0 : ESRCH;
}

// Without the flag, a second name that the system refuses to give where it is
// taken, then the old name removed. The link is of a symbolic link itself,
// not its target. The old name goes only while it still leads to the entry:
// where another process has put its own entry there meanwhile, or removed
// the name, the entry is under the new name all the same and the old is left.
// Where that cannot be told, or the old name cannot go, the new link goes.
Step link_then_unlink(Volume& volume, const char* from, const char* to, const struct stat& entry, bool& no_hard_links) {
    if (const int error = volume.link(from, to)) {
        if (error == EEXIST) return {Moved::exists};
        no_hard_links = volume_lacks_hard_links(error);
        return {Moved::failed, error};
    }
    int error = still_the_entry(volume, from, entry);
    if (error == 0) error = volume.unlink(from);
    // Gone by the time of its removal, the old name was removed by another.
    if (error == ENOENT) error = ESRCH;
    if (error != 0 && error != ESRCH) {
        const bool taken_back = volume.unlink(to) == 0;
        return {Moved::failed, error, !taken_back};
    }
    return {Moved::renamed};
}

// Where nothing refuses atomically (directories, volumes without hard links):
// a test just before a plain rename. A creator in between can still lose its
// entry; docs/reliability.md says so.
Step test_then_rename(Volume& volume, const char* from, const char* to) {
    struct stat info;
    const int absent = volume.status(to, info, Links::not_followed);
    if (absent == 0) return {Moved::exists};
    if (absent != ENOENT) return {Moved::failed, absent};
    if (const int error = volume.rename(from, to)) return {Moved::failed, error};
    return {Moved::renamed};
}

// Where the volume is known to refuse the flag and hard links: the flagged
// rename still comes first, for through FUSE it has the new name looked up
// afresh, where a status may be answered from the kernel's cache of a lookup
// made before the entry moved away (for a second, a spelling of it that
// fusefat numbers as another entry is then found taken).
Step flagged_then_tested(Volume& volume, const char* from, const char* to) {
    const int flagged = volume.rename_no_replace(from, to);
    if (flagged == 0) return {Moved::renamed};
    if (flagged == EEXIST) return {Moved::exists};
    if (!flag_unsupported(flagged)) return {Moved::failed, flagged};
    return test_then_rename(volume, from, to);
}

// The rest of a rename that never replaces an entry, where the volume
// refused the no-replace flag.
Step after_flag_refused(Volume& volume, const char* from, const char* to) {
    struct stat info;
    if (const int error = volume.status(from, info, Links::not_followed)) return {Moved::failed, error};
    if (!S_ISDIR(info.st_mode)) {
        bool no_hard_links = false;
        const Step linked = link_then_unlink(volume, from, to, info, no_hard_links);
        if (!no_hard_links) return linked;
        Step tested = test_then_rename(volume, from, to);
        tested.links_refused = true;
        return tested;
    }
    return test_then_rename(volume, from, to);
}

// The rest of a rename that never replaces an entry, once the rename with
// the no-replace flag has answered `flagged` (not 0).
Step after_flagged_rename(Volume& volume, const char* from, const char* to, int flagged) {
    if (flagged == EEXIST) return {Moved::exists};
    if (!flag_unsupported(flagged)) return {Moved::failed, flagged};
    Step step = after_flag_refused(volume, from, to);
    step.flag_refused = true;
    return step;
}

// One rename that never replaces an entry, by the best means the volume has.
Step move_no_replace(Volume& volume, const char* from, const char* to) {
    const int flagged = volume.rename_no_replace(from, to);
    if (flagged == 0) return {Moved::renamed};
    return after_flagged_rename(volume, from, to, flagged);
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Whether any of the 16 bytes at `at` is a separator or a NUL byte.
bool block_has_separator_or_nul(const char* at) {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    const auto hit = (v == '/') | (v == 0);
    std::uint64_t lanes[2];
    static_assert(sizeof hit == sizeof lanes);
    std::memcpy(lanes, &hit, sizeof lanes);
    return (lanes[0] | lanes[1]) != 0;
}

// Both bytes looked for in one pass, sixteen at a time (the last block
// overlapping the one before), since every rename asks this of two names.
bool has_separator_or_nul(std::string_view name) {
    const char* const data = name.data();
    const std::size_t size = name.size();
    if (size < 16) {
        for (const char c : name)
            if (c == '/' || c == '\0') return true;
        return false;
    }
    for (std::size_t at = 0; at + 16 <= size; at += 16)
        if (block_has_separator_or_nul(data + at)) return true;
    return block_has_separator_or_nul(data + size - 16);
}

bool is_plain_name(const std::string& name) {
    const std::size_t size = name.size();
    if (size == 0 || (name[0] == '.' && (size == 1 || (size == 2 && name[1] == '.')))) return false;
    return !has_separator_or_nul(name);
}

// A name in the same directory that no entry is likely to hold; a taken one
// is refused by the step itself and the next one is tried.
std::string temporary_name() {
    static std::atomic<unsigned> counter{0};
    return std::string(kTemporaryNamePrefix) + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A volume that refused the flag and a hard link as beyond it: what the
// shortcut needs of it, asked once.
void learn_refusals(const Directory& katalog, const Step& step) {
    CaseRenameFacts& facts = katalog.case_rename_facts();
    if (!step.flag_refused || !step.links_refused || facts.saw_refusals()) return;
    facts.saw_flag_and_links_refused(!katalog.volume().kind_answers().may_hang_on_rename_to_another_spelling);
}

class Renamer {
public:
    Renamer(const Directory& katalog, const std::string& from, const std::string& to, const RenameSteps* steps)
        : katalog_(katalog), from_(from), to_(to), steps_(steps) {}

    // Each step a test just before a plain rename, as on a volume that is
    // known to refuse the flag and hard links: no link is tried.
    void test_each_step() { tested_steps_ = true; }

    // The entry is where it was.
    [[noreturn]] void fail(int error) const { throw_fs_error(error, katalog_.path_of(from_), katalog_.path_of(to_)); }
    // The entry is now under `where`, not where it was.
    [[noreturn]] void fail_left_at(int error, const std::string& where) const { fail_noting(error, left_at(where)); }
    // The failure's text with where the entry is now.
    [[noreturn]] void fail_noting(int error, const std::string& note) const {
        throw_fs_error(error, katalog_.path_of(from_), katalog_.path_of(to_), note);
    }
    std::string left_at(const std::string& name) const {
        return "; wpis pozostał pod nazwą: '" + katalog_.path_of(name) + "'";
    }
    // A new link that could not be taken back: the entry has that name too.
    std::string also_at(const std::string& name) const {
        return "; wpis ma też nazwę: '" + katalog_.path_of(name) + "'";
    }

    Step move(const std::string& a, const std::string& b) const {
        if (tested_steps_) return flagged_then_tested(katalog_.volume(), a.c_str(), b.c_str());
        return move_no_replace(katalog_.volume(), a.c_str(), b.c_str());
    }

    // The direct rename failed; where its new link could not be taken back,
    // the failure says so.
    [[noreturn]] void fail_after_direct(const Step& direct) const {
        if (direct.both_names) fail_noting(direct.error, also_at(to_));
        fail(direct.error);
    }

    // The new name is taken by what may be the entry itself: through a
    // temporary name, each step refusing to replace, the first undone when
    // the second cannot be made. The volume must then list the new spelling.
    void rename_through_temporary_name() const {
        move_through_temporary_name();
        // Where the directory cannot be read, the spelling is not known
        // either: the entry goes back, and the read's error is the failure.
        int unlisted = EINVAL;
        try {
            if (katalog_.lists_exactly(to_)) {
                katalog_.case_rename_facts().saw_folded(from_, to_);
                return;
            }
        } catch (const FsError& e) {
            unlisted = e.error_number();
        }
        put_back_from_unchanged_spelling(unlisted);
    }

    // The two steps alone, told first; the spelling is for the caller to read.
    void move_through_temporary_name() const {
        std::string temporary;
        for (int attempt = 0;; ++attempt) {
            temporary = temporary_name();
            if (steps_ != nullptr) steps_->through_temporary_name(from_, temporary, to_);
            const Step away = move(from_, temporary);
            if (away.moved == Moved::renamed) {
                // A step to a free name is where a volume tells its limits
                // (onto another spelling, a link meets the name first).
                learn_refusals(katalog_, away);
                break;
            }
            if (away.moved == Moved::failed) {
                if (away.both_names) fail_noting(away.error, also_at(temporary));
                fail(away.error);
            }
            if (attempt == 8) fail(EEXIST);
        }
        const Step there = move(temporary, to_);
        if (there.moved != Moved::renamed) {
            const int error = there.moved == Moved::exists ? EEXIST : there.error;
            // Its new link left as well, the entry is not moved back.
            if (there.both_names) fail_noting(error, left_at(temporary) + also_at(to_));
            if (move(temporary, from_).moved != Moved::renamed) fail_left_at(error, temporary);
            fail(error);
        }
    }

    // Where the volume is known to fold the letters in which the names
    // differ, but a new letter has not been seen given by a plain rename: a
    // plain rename, then a read of the directory to see whether it gave the
    // new spelling. Where it left the old one, the rename through a
    // temporary name moves the entry on; where it gave a third (a volume
    // with its own spelling of some names), or the directory cannot be read,
    // the entry goes back and the rename fails.
    bool plain_rename_gave_new_spelling() const {
        CaseRenameFacts& facts = katalog_.case_rename_facts();
        if (katalog_.volume().rename(from_.c_str(), to_.c_str()) != 0) {
            facts.distrust_plain_rename();
            return false;
        }
        std::vector<std::string> names;
        const int unreadable = katalog_.volume().list(names);
        const bool listed = unreadable == 0 && std::find(names.begin(), names.end(), to_) != names.end();
        if (listed) {
            facts.saw_plain_rename_give(from_, to_);
            return true;
        }
        facts.distrust_plain_rename();
        if (unreadable != 0 || std::find(names.begin(), names.end(), from_) == names.end())
            put_back_from_unchanged_spelling(unreadable != 0 ? unreadable : EINVAL);
        return false;
    }

    // The volume kept another spelling than the new name (or it cannot be
    // read which): back to the old one, through a temporary name of its own.
    [[noreturn]] void put_back_from_unchanged_spelling(int error) const {
        const std::string temporary = temporary_name();
        if (steps_ != nullptr) steps_->through_temporary_name(to_, temporary, from_);
        const Step away = move(to_, temporary);
        if (away.moved != Moved::renamed) fail_left_at(error, to_);
        if (move(temporary, from_).moved != Moved::renamed) fail_left_at(error, temporary);
        fail(error);
    }

private:
    const Directory& katalog_;
    const std::string& from_;
    const std::string& to_;
    const RenameSteps* steps_;
    bool tested_steps_ = false;
};

// The rename whose flagged rename answered `flagged` (not 0): the volume
// refuses the flag, or the new name is taken, maybe by the entry itself.
void rename_otherwise(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa,
                      int flagged) {
    const Renamer renamer(katalog, stara_nazwa, nowa_nazwa, katalog.steps());
    const Step direct = after_flagged_rename(katalog.volume(), stara_nazwa.c_str(), nowa_nazwa.c_str(), flagged);
    learn_refusals(katalog, direct);
    switch (direct.moved) {
    case Moved::renamed:
        return;
    case Moved::failed:
        renamer.fail_after_direct(direct);
    case Moved::exists:
        // Known as another entry's name (two links of one file included), or
        // another entry by its letters and inode: a collision at once.
        if (!katalog.may_be_same_entry(nowa_nazwa, stara_nazwa)) renamer.fail(EEXIST);
        if (katalog.case_rename_facts().plain_rename_worth_trying(stara_nazwa, nowa_nazwa) &&
            renamer.plain_rename_gave_new_spelling())
            return;
        renamer.rename_through_temporary_name();
        return;
    }
}

// Where the run has learnt that the volume folds every letter in which the
// names differ, and that a plain rename gives each new letter: the new name
// leads to the entry itself, so one plain rename does it. Known as another
// entry's name, the new name is no spelling of this one.
bool plain_rename_suffices(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    return katalog.case_rename_facts().plain_rename_suffices(stara_nazwa, nowa_nazwa) && !katalog.knows_name(nowa_nazwa);
}

// That plain rename; a failure ends the shortcut, and the full rule takes the
// entry from where it still is (a failed rename moved nothing).
bool plain_rename_made(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    if (katalog.volume().rename(stara_nazwa.c_str(), nowa_nazwa.c_str()) != 0) {
        katalog.case_rename_facts().distrust_plain_rename();
        return false;
    }
    return true;
}

// The plain rename, where the facts allow it (the caller asks them), read
// back at once: a volume may keep its own spelling of some names only. Where
// it did not give the new one, the entry goes back and the rename fails, as
// through a temporary name.
bool rename_to_folded_spelling(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    if (katalog.knows_name(nowa_nazwa) || !plain_rename_made(katalog, stara_nazwa, nowa_nazwa)) return false;
    const Renamer renamer(katalog, stara_nazwa, nowa_nazwa, katalog.steps());
    int unlisted = EINVAL;
    try {
        if (katalog.lists_exactly(nowa_nazwa)) return true;
    } catch (const FsError& e) {
        unlisted = e.error_number();
    }
    katalog.case_rename_facts().distrust_plain_rename();
    renamer.put_back_from_unchanged_spelling(unlisted);
}

// Where a plain rename to another spelling is not to be made (a volume that
// may never answer one, or one seen not to give it) on a volume that refuses
// the flag and hard links: a change of case alone goes through a temporary
// name by two steps each tested just before, and is read back later. The
// steps refuse a taken name as the full rule does there; only the reads of
// the directory are shared.
bool two_tested_steps_suffice(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    return katalog.case_rename_facts().two_tested_steps_suffice() && !katalog.knows_name(nowa_nazwa) &&
           katalog.same_letters_in_any_case(stara_nazwa, nowa_nazwa);
}

// The rename is made and known; its line waits for the next read, which
// comes once the batch is full.
void wait_for_check(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    katalog.note_rename(stara_nazwa, nowa_nazwa);
    Directory::UncheckedRenames& unchecked = katalog.unchecked_renames();
    unchecked.waiting.push_back({stara_nazwa, nowa_nazwa, {}});
    if (++unchecked.renames >= unchecked.batch) check_unchecked_renames(katalog);
}

// The rename as one plain rename or two tested steps whose line waits for
// the read; false where neither applies.
bool rename_letting_line_wait(const Directory& katalog, const RenameSteps& steps, const std::string& stara_nazwa,
                              const std::string& nowa_nazwa) {
    if (plain_rename_suffices(katalog, stara_nazwa, nowa_nazwa)) {
        // Told first: should the program stop before the read, the log says
        // that the entry is under one of the two names.
        steps.before_unchecked_rename(stara_nazwa, nowa_nazwa);
        if (!plain_rename_made(katalog, stara_nazwa, nowa_nazwa)) return false;
    } else if (two_tested_steps_suffice(katalog, stara_nazwa, nowa_nazwa)) {
        // Its temporary-name line is told before the lines that wait, as the
        // line before a plain rename is.
        Renamer renamer(katalog, stara_nazwa, nowa_nazwa, &steps);
        renamer.test_each_step();
        renamer.move_through_temporary_name();
    } else {
        return false;
    }
    wait_for_check(katalog, stara_nazwa, nowa_nazwa);
    return true;
}

void check_names(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    // A name with a separator would move the entry out of the directory.
    if (!is_plain_name(stara_nazwa) || !is_plain_name(nowa_nazwa))
        throw_fs_error(EINVAL, katalog.path_of(stara_nazwa), katalog.path_of(nowa_nazwa));
}

// The rename by the full rule, or one plain rename read back at once.
// Inlined into each caller: on tmpfs and ext4 this is all a rename costs.
[[gnu::always_inline]] inline void rename_now(const Directory& katalog, const std::string& stara_nazwa,
                                              const std::string& nowa_nazwa) {
    if (stara_nazwa == nowa_nazwa) {
        if (!katalog.holds_entry(stara_nazwa)) throw_fs_error(ENOENT, katalog.path_of(stara_nazwa));
        return;
    }
    // The inline test first: where nothing is learnt, it is all this costs.
    if (!katalog.case_rename_facts().plain_rename_suffices(stara_nazwa, nowa_nazwa) ||
        !rename_to_folded_spelling(katalog, stara_nazwa, nowa_nazwa)) {
        // The common case is this one call.
        const int flagged = katalog.volume().rename_no_replace(stara_nazwa.c_str(), nowa_nazwa.c_str());
        if (flagged != 0) rename_otherwise(katalog, stara_nazwa, nowa_nazwa, flagged);
    }
    katalog.note_rename(stara_nazwa, nowa_nazwa);
}

using Waiting = Directory::UncheckedRenames::Waiting;

// Puts the entries of `waiting` from `first` on back under their old names,
// each by the full rule and told (its way back through a temporary name, then
// "Zmieniono: <new> -> <old>"), and answers the note of the first that could
// not go back: where it stayed. One that stayed under its new name, listed
// so, is renamed after all, and its own line says so. The run's own lines
// among them are not written: the run stops here.
std::string put_back_from(const Directory& katalog, const std::vector<Waiting>& waiting, std::size_t first,
                          const std::unordered_set<std::string>* listed) {
    std::string note;
    const auto note_once = [&note](const std::string& text) {
        if (note.empty()) note = text;
    };
    for (std::size_t i = first; i < waiting.size(); ++i) {
        if (waiting[i].line) continue;
        const std::string& from = waiting[i].from;
        const std::string& to = waiting[i].to;
        try {
            rename_now(katalog, to, from);
            katalog.steps()->checked(to, from);
        } catch (const FsError& e) {
            const std::string text = e.what();
            const std::size_t at = text.find("; wpis ");
            if (at != std::string::npos) {
                note_once(text.substr(at));
            } else if (listed != nullptr && listed->count(to) != 0) {
                try {
                    katalog.steps()->checked(from, to);
                } catch (const std::exception&) {
                    note_once("; wpis pozostał pod nazwą: '" + katalog.path_of(to) + "'");
                }
            } else {
                note_once("; wpis pozostał pod nazwą: '" + katalog.path_of(to) + "'");
            }
        } catch (const std::exception&) {
            // Back under its old name; only its closing line is missing.
        }
    }
    return note;
}

}  // namespace

void rename_entry(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    check_names(katalog, stara_nazwa, nowa_nazwa);
    rename_now(katalog, stara_nazwa, nowa_nazwa);
}

bool rename_entry_line_may_wait(const Directory& katalog, const std::string& stara_nazwa, const std::string& nowa_nazwa) {
    check_names(katalog, stara_nazwa, nowa_nazwa);
    // Where the volume refused neither the flag nor hard links (every
    // volume that keeps case), nothing waits and the rule is rename_entry's.
    if (!katalog.case_rename_facts().saw_refusals()) {
        rename_now(katalog, stara_nazwa, nowa_nazwa);
        return false;
    }
    const RenameSteps* steps = katalog.steps();
    if (steps != nullptr && stara_nazwa != nowa_nazwa) {
        try {
            if (rename_letting_line_wait(katalog, *steps, stara_nazwa, nowa_nazwa)) return true;
        } catch (...) {
            // This one failed (its line, or a step): those before it are
            // read back and told first, as they would have been.
            try {
                check_unchecked_renames(katalog);
            } catch (const std::exception&) {
                // Their own failure put them back; this entry's is the one told.
            }
            throw;
        }
    }
    // Anything else is logged after the lines that wait.
    check_unchecked_renames(katalog);
    rename_now(katalog, stara_nazwa, nowa_nazwa);
    return false;
}

void check_unchecked_renames(const Directory& katalog) {
    Directory::UncheckedRenames& unchecked = katalog.unchecked_renames();
    if (unchecked.waiting.empty()) return;
    const std::vector<Waiting> waiting = std::move(unchecked.waiting);
    unchecked.waiting.clear();
    unchecked.renames = 0;
    // Doubled each time: a run reads the directory a number of times that
    // grows with the logarithm of its renames, each batch at most as large
    // as all the renames before it.
    unchecked.batch *= 2;
    std::unordered_set<std::string> wanted;
    for (const Waiting& w : waiting)
        if (!w.line) wanted.insert(w.to);
    std::vector<std::string> names;
    const int unreadable = wanted.empty() ? 0 : katalog.volume().list(names);
    std::unordered_set<std::string> listed;
    if (unreadable == 0)
        for (std::string& name : names)
            if (wanted.count(name) != 0) listed.insert(std::move(name));
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const Waiting& w = waiting[i];
        if (!w.line && listed.count(w.to) == 0) {
            // Kept under another spelling, or not known which: it and every
            // later one of its batch go back, and the rename fails.
            katalog.case_rename_facts().distrust_plain_rename();
            const std::string note = put_back_from(katalog, waiting, i, nullptr);
            throw_fs_error(unreadable != 0 ? unreadable : EINVAL, katalog.path_of(w.from), katalog.path_of(w.to), note);
        }
        try {
            if (w.line)
                w.line();
            else
                katalog.steps()->checked(w.from, w.to);
        } catch (const FsError& line_failure) {
            // As for any rename whose line is lost: back, and the line's
            // failure told; a line of the run's own sends back those after it.
            const std::string note = put_back_from(katalog, waiting, w.line ? i + 1 : i, &listed);
            throw FsError(line_failure.error_number(), line_failure.what() + note);
        }
    }
}

}  // namespace renamer
