#pragma once
// What a run has seen of how its volume takes a rename to another spelling of
// the same name, so that on a volume that folds case (FAT and exFAT through
// FUSE: no no-replace flag, no hard links, a lookup as costly as the folder
// is large) such a rename can be one plain rename instead of two through a
// temporary name and a read of the whole directory.
//
// Two facts are learnt, each from renames that prove it:
// - the letters the volume folds: a rename through a temporary name whose new
//   name was taken before the entry moved away and free after it, ending
//   with the new spelling listed, shows that each letter pair in which the
//   two names differ is one letter to the volume. Folding is per letter, so
//   a name that differs from the entry's own only in such pairs leads to that
//   entry and no other, whatever other processes do meanwhile;
// - which letters a plain rename to another spelling of the same entry gives
//   as asked: tried where a rename needs a letter not yet seen so, and
//   checked by reading the directory. Linux's own vfat takes such a rename as
//   one onto itself and changes nothing; a volume that stores its own upper
//   case gives upper-case letters only.
// A plain rename that gives less than asked, or fails, ends the shortcut for
// the rest of the run.
#include <cstdint>
#include <string>
#include <unordered_set>

namespace renamer {

class CaseRenameFacts {
public:
    // One plain rename does it all: the names differ only in letters that
    // the volume folds, and a plain rename was seen to give each new letter.
    // Inline, the test that ends it where nothing is learnt (every volume
    // that keeps case) costs a rename next to nothing.
    bool plain_rename_suffices(const std::string& from, const std::string& to) const {
        return !folded_pairs_.empty() && what_plain_rename_gives(from, to) == Known::all;
    }
    // The letters are folded, but some new letter has not been seen given by
    // a plain rename yet: worth a try, checked.
    bool plain_rename_worth_trying(const std::string& from, const std::string& to) const;

    // The rename of `from` to `to` went through a temporary name and showed
    // that the volume folds the pairs of letters in which they differ.
    void saw_folded(const std::string& from, const std::string& to);
    // A plain rename of `from` to `to` gave the new spelling, as listed.
    void saw_plain_rename_give(const std::string& from, const std::string& to);
    // It did not, or a plain rename failed: the full rule from now on.
    void distrust_plain_rename() { plain_rename_distrusted_ = true; }

private:
    enum class Known { all, some_new_letter_untried, no };
    Known what_plain_rename_gives(const std::string& from, const std::string& to) const;

    bool plain_rename_distrusted_ = false;
    // Each pair once, the smaller code point in the high half.
    std::unordered_set<std::uint64_t> folded_pairs_;
    std::unordered_set<std::int32_t> given_letters_;
};

}  // namespace renamer
