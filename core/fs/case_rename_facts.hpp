#pragma once
// What a run has seen of how its volume takes a rename to another spelling of
// the same name, so that on a volume that folds case (FAT and exFAT through
// FUSE: no no-replace flag, no hard links, a lookup as costly as the folder
// is large) such a rename can be one plain rename instead of two through a
// temporary name and a read of the whole directory.
//
// Nothing is learnt where the volume takes the no-replace flag or hard links:
// there every rename refuses a taken name by itself, and a plain rename onto
// what was only seen to be the entry would weaken that. Elsewhere, three
// facts are learnt:
// - that the volume refuses both, and answers a plain rename onto another
//   spelling of an entry (fusefat may never answer one: such a volume is
//   left to the two steps through a temporary name);
// - the letters the volume folds: a rename through a temporary name whose new
//   name was taken before the entry moved away and free after it, ending
//   with the new spelling listed, shows that each letter pair in which the
//   two names differ is one letter to the volume. Another process can stage
//   that (taking the new name before the first step, freeing it after), so a
//   pair counts only once two renames of the run have shown it. Folding is
//   per letter, so a name that differs from the entry's own only in such
//   pairs leads to that entry;
// - which letters a plain rename to another spelling of the same entry gives
//   as asked: tried where a rename needs a letter not yet seen so, and
//   checked by reading the directory. Linux's own vfat takes such a rename as
//   one onto itself and changes nothing; a volume that stores its own upper
//   case gives upper-case letters only.
// A plain rename that gives less than asked, or fails, ends the shortcut for
// the rest of the run. A volume may still keep its own spelling for some
// names only (vfat's 8.3 names): every shortcut rename is read back before
// its line is written (rename_entry).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace renamer {

class CaseRenameFacts {
public:
    // One plain rename does it all: the volume refuses the flag and hard
    // links, the names differ only in letters that it folds, and a plain
    // rename was seen to give each new letter. Inline, the test that ends it
    // where nothing is learnt (every volume that takes the flag) costs a
    // rename next to nothing.
    bool plain_rename_suffices(const std::string& from, const std::string& to) const {
        return plain_rename_allowed_ && what_plain_rename_gives(from, to) == Known::all;
    }
    // The letters are folded, but some new letter has not been seen given by
    // a plain rename yet: worth a try, checked.
    bool plain_rename_worth_trying(const std::string& from, const std::string& to) const;

    // A rename was refused the flag and a hard link as the volume's own
    // limits; `answers` whether the volume answers a plain rename onto
    // another spelling of an entry.
    void saw_flag_and_links_refused(bool answers);
    bool saw_refusals() const { return refusals_seen_; }
    // The volume refuses the flag and hard links, and a plain rename onto
    // another spelling is not to be made there: a change of case goes by two
    // tested steps through a temporary name.
    bool two_tested_steps_suffice() const { return refusals_seen_ && !plain_rename_allowed_; }
    // The rename of `from` to `to` went through a temporary name and showed
    // that the volume folds the pairs of letters in which they differ.
    void saw_folded(const std::string& from, const std::string& to);
    // A plain rename of `from` to `to` gave the new spelling, as listed.
    void saw_plain_rename_give(const std::string& from, const std::string& to);
    // It did not, or a plain rename failed: the full rule from now on.
    void distrust_plain_rename() { plain_rename_allowed_ = false, plain_rename_distrusted_ = true; }

private:
    enum class Known { all, some_new_letter_untried, no };
    Known what_plain_rename_gives(const std::string& from, const std::string& to) const;

    bool refusals_seen_ = false;
    bool plain_rename_allowed_ = false;
    bool plain_rename_distrusted_ = false;
    // Each pair once, the smaller code point in the high half, with the
    // number of renames that showed it (up to two).
    std::unordered_map<std::uint64_t, int> folded_pairs_;
    std::unordered_set<std::int32_t> given_letters_;
};

}  // namespace renamer
