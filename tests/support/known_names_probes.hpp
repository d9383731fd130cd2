#pragma once
// How many slots of a record of known names a lookup reads: how well its
// hash spreads the names. For the tests only.
#include <cstddef>
#include <string_view>

#include "core/known_names.hpp"

namespace renamer {

struct KnownNamesProbes {
    static std::size_t to_find(const KnownNames& known, std::string_view name) {
        return known.look_up(known.hash_of(name)).probes;
    }
};

}  // namespace renamer

inline std::size_t probes_to_find(const renamer::KnownNames& known, std::string_view name) {
    return renamer::KnownNamesProbes::to_find(known, name);
}
