#include "core/known_names.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace renamer {

namespace {

std::uint64_t hash_of(std::string_view name) {
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    return hash > 1 ? hash : hash + 2;
}

}  // namespace

void KnownNames::take_listing(const std::vector<std::string>& names) {
    // At most half full with the listing, so that a run's renames fit too.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, names.size() * 2)), kEmpty);
    used_ = 0;
    for (const std::string& name : names) insert(hash_of(name));
}

void KnownNames::insert(std::uint64_t hash) {
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != kEmpty) at = (at + 1) & mask;
    slots_[at] = hash;
    ++used_;
}

// Room for twice the names held, the removed slots left behind: a run of
// renames, each leaving one, does not make the table grow without end.
void KnownNames::grow() {
    std::size_t held = 0;
    for (const std::uint64_t hash : slots_) held += hash > kRemoved;
    std::vector<std::uint64_t> old(std::bit_ceil(std::max<std::size_t>(16, (held + 1) * 2)), kEmpty);
    old.swap(slots_);
    used_ = 0;
    for (const std::uint64_t hash : old)
        if (hash > kRemoved) insert(hash);
}

void KnownNames::renamed(std::string_view from, std::string_view to) {
    // A name renamed away is free again; only one of equal hashes goes.
    if (!slots_.empty()) {
        const std::uint64_t hash = hash_of(from);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask) {
            if (slots_[at] == hash) {
                slots_[at] = kRemoved;
                break;
            }
        }
    }
    insert(hash_of(to));
}

bool KnownNames::knows(std::string_view name) const {
    if (slots_.empty()) return false;
    const std::uint64_t hash = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask)
        if (slots_[at] == hash) return true;
    return false;
}

}  // namespace renamer
