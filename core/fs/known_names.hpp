#pragma once
// The names a run knows as entries of its directory: those of the listing,
// changed as the run renames. A name that the run knows cannot be the entry
// being renamed under another spelling, so a rename to it is refused at once.
// Names are kept as hashes, 8 bytes each in one flat table; a collision can
// only make a rename to a name already taken fail without its second try,
// never replace. The hash is keyed anew for every record from a random seed,
// so that names made to collide (to make lookups crawl, or to make one name
// pass for another) cannot be made in advance.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace renamer {

class KnownNames {
public:
    KnownNames();
    void take_listing(const std::vector<std::string>& names);
    // Only the names at whose place `chosen` holds true.
    void take_listing(const std::vector<std::string>& names, const std::vector<bool>& chosen);
    void renamed(std::string_view from, std::string_view to);
    bool knows(std::string_view name) const;

private:
    // The tests measure how well the hash spreads names through it.
    friend struct KnownNamesProbes;
    // Open addressing, linear probing. Slot values 0 and 1 stand for empty and
    // removed; hashes that fall on them are moved off.
    static constexpr std::uint64_t kEmpty = 0, kRemoved = 1;
    std::uint64_t hash_of(std::string_view name) const;
    void insert(std::uint64_t hash);
    void grow();
    bool look_up(std::uint64_t hash) const;

    std::array<std::uint64_t, 3> key_;
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;  // slots not empty, removed ones included
};

}  // namespace renamer
