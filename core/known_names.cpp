#include "core/known_names.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace renamer {

namespace {

// Eight bytes a step, each mixed in by a multiplication; a name is hashed for
// every entry listed and twice for every rename, so it must be cheap. The
// last step folds the high bits down, since the table's slot is the low ones.
std::uint64_t hash_of(std::string_view name) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t last = 0;
    for (std::size_t i = at; i < name.size(); ++i) last |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - at));
    hash = (hash ^ last) * kMultiplier;
    hash ^= hash >> 32;
    return hash > 1 ? hash : hash + 2;  // 0 and 1 mark empty and removed slots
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
