#pragma once
// How many slots of a record of known names a lookup reads: how well its
// hash spreads the names. For the tests only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/fs/known_names.hpp"

namespace renamer {

struct KnownNamesProbes {
    // Linear probing from the name's slot to its hash or the first empty slot.
    static std::size_t to_find(const KnownNames& known, std::string_view name) {
        if (known.slots_.empty()) return 0;
        const std::uint64_t hash = known.hash_of(name);
        const std::size_t mask = known.slots_.size() - 1;
        std::size_t probes = 1;
        for (std::size_t at = hash & mask; known.slots_[at] != KnownNames::kEmpty; at = (at + 1) & mask, ++probes)
            if (known.slots_[at] == hash) return probes;
        return probes;
    }
};

}  // namespace renamer

inline std::size_t probes_to_find(const renamer::KnownNames& known, std::string_view name) {
    return renamer::KnownNamesProbes::to_find(known, name);
}
