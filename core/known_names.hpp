#pragma once
// The names a run knows as entries of its directory: those of the listing,
// changed as the run renames. A name that the run knows cannot be the entry
// being renamed under another spelling, so a rename to it is refused at once.
// Names are kept as hashes, a few bytes each; a collision can only make a
// rename to a name already taken fail without its second try, never replace.
#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>
#include <string>

namespace renamer {

class KnownNames {
public:
    void take_listing(const std::vector<std::string>& names);
    void renamed(std::string_view from, std::string_view to);
    bool knows(std::string_view name) const;

private:
    std::unordered_multiset<std::size_t> hashes_;
};

}  // namespace renamer
