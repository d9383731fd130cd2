#include "core/fs/case_rename_facts.hpp"

#include <algorithm>
#include <unicode/utf8.h>

namespace renamer {

namespace {

// One rename could be staged by another process; two would have to be, each
// at its own two moments.
constexpr int kRenamesThatShowAFold = 2;

std::uint64_t pair_key(UChar32 a, UChar32 b) {
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    return low << 32 | high;
}

// Calls `differs(a, b)` for each pair of characters at which the two names
// differ, walking them in step; false where they differ in length or at a
// byte that is not UTF-8 (such bytes are never letters), or where `differs`
// answers false.
template <typename Differs>
bool each_difference(const std::string& from, const std::string& to, const Differs& differs) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(from.data());
    const auto* b = reinterpret_cast<const std::uint8_t*>(to.data());
    const auto a_size = static_cast<int32_t>(from.size());
    const auto b_size = static_cast<int32_t>(to.size());
    int32_t i = 0, j = 0;
    while (i < a_size && j < b_size) {
        const int32_t i_start = i, j_start = j;
        UChar32 x, y;
        U8_NEXT(a, i, a_size, x);
        U8_NEXT(b, j, b_size, y);
        if (x == y && x >= 0) continue;
        if (x < 0 || y < 0) {
            // Undecodable bytes match only themselves.
            if (x >= 0 || y >= 0 || i - i_start != j - j_start || !std::equal(a + i_start, a + i, b + j_start))
                return false;
            continue;
        }
        if (!differs(x, y)) return false;
    }
    return i == a_size && j == b_size;
}

}  // namespace

CaseRenameFacts::Known CaseRenameFacts::what_plain_rename_gives(const std::string& from, const std::string& to) const {
    // Cheap where nothing is learnt, as on every volume that takes the flag.
    if (!plain_rename_allowed_ || folded_pairs_.empty()) return Known::no;
    bool every_letter_given = true;
    const bool folded = each_difference(from, to, [&](UChar32 x, UChar32 y) {
        every_letter_given = every_letter_given && given_letters_.count(y) != 0;
        const auto pair = folded_pairs_.find(pair_key(x, y));
        return pair != folded_pairs_.end() && pair->second >= kRenamesThatShowAFold;
    });
    if (!folded) return Known::no;
    return every_letter_given ? Known::all : Known::some_new_letter_untried;
}

bool CaseRenameFacts::plain_rename_worth_trying(const std::string& from, const std::string& to) const {
    return what_plain_rename_gives(from, to) == Known::some_new_letter_untried;
}

void CaseRenameFacts::saw_flag_and_links_refused(bool answers) {
    refusals_seen_ = true;
    plain_rename_allowed_ = answers && !plain_rename_distrusted_;
}

void CaseRenameFacts::saw_folded(const std::string& from, const std::string& to) {
    if (!plain_rename_allowed_) return;
    std::unordered_set<std::uint64_t> seen;
    const bool aligned = each_difference(from, to, [&](UChar32 x, UChar32 y) {
        seen.insert(pair_key(x, y));
        return true;
    });
    if (!aligned) return;
    // Each rename counts once for each pair it shows.
    for (const std::uint64_t pair : seen) {
        int& renames = folded_pairs_[pair];
        renames = std::min(renames + 1, kRenamesThatShowAFold);
    }
}

void CaseRenameFacts::saw_plain_rename_give(const std::string& from, const std::string& to) {
    each_difference(from, to, [&](UChar32, UChar32 y) {
        given_letters_.insert(y);
        return true;
    });
}

}  // namespace renamer
