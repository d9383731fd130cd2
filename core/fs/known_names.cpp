#include "core/fs/known_names.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

namespace renamer {

namespace {

// The 128-bit product of the two, its halves folded together: every bit of
// either factor reaches the low bits, which pick the table's slot.
std::uint64_t folded_product(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t load64(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t load32(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::array<std::uint64_t, 3> random_key() {
    std::random_device seed;
    std::array<std::uint64_t, 3> key;
    for (std::uint64_t& k : key) k = (std::uint64_t{seed()} << 32) ^ seed();
    return key;
}

}  // namespace

KnownNames::KnownNames() : key_(random_key()) {}

// Sixteen bytes a step, each step one keyed multiplication of the bytes into
// the state; the last 0 to 15 bytes are read in two overlapping words, which
// together hold each of them. A name is hashed for every entry listed and
// twice for every rename, so it must be cheap.
std::uint64_t KnownNames::hash_of(std::string_view name) const {
    const char* bytes = name.data();
    const std::size_t size = name.size();
    std::uint64_t state = key_[0] ^ size;
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16)
        state = folded_product(load64(bytes + at) ^ state, load64(bytes + at + 8) ^ key_[1]);
    const std::size_t rest = size - at;
    std::uint64_t first = 0, second = 0;
    if (rest >= 8) {
        first = load64(bytes + at);
        second = load64(bytes + size - 8);
    } else if (rest >= 4) {
        first = load32(bytes + at);
        second = load32(bytes + size - 4);
    } else if (rest > 0) {
        first = std::uint64_t{static_cast<unsigned char>(bytes[at])} << 16 |
                std::uint64_t{static_cast<unsigned char>(bytes[at + rest / 2])} << 8 |
                static_cast<unsigned char>(bytes[size - 1]);
    }
    state = folded_product(first ^ state, second ^ key_[1]);
    const std::uint64_t hash = folded_product(state ^ key_[2], key_[1] ^ size);
    return hash > 1 ? hash : hash + 2;  // 0 and 1 mark empty and removed slots
}

void KnownNames::take_listing(const std::vector<std::string>& names) {
    // At most half full with the listing, so that a run's renames fit too.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, names.size() * 2)), kEmpty);
    used_ = 0;
    for (const std::string& name : names) insert(hash_of(name));
}

void KnownNames::take_listing(const std::vector<std::string>& names, const std::vector<bool>& chosen) {
    const std::size_t n = std::count(chosen.begin(), chosen.end(), true);
    slots_.assign(std::bit_ceil(std::max<std::size_t>(16, n * 2)), kEmpty);
    used_ = 0;
    for (std::size_t i = 0; i < names.size() && i < chosen.size(); ++i)
        if (chosen[i]) insert(hash_of(names[i]));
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

bool KnownNames::knows(std::string_view name) const { return look_up(hash_of(name)); }

bool KnownNames::look_up(std::uint64_t hash) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask)
        if (slots_[at] == hash) return true;
    return false;
}

}  // namespace renamer
