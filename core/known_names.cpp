#include "core/known_names.hpp"

#include <functional>

namespace renamer {

namespace {

std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

void KnownNames::take_listing(const std::vector<std::string>& names) {
    hashes_.clear();
    hashes_.reserve(names.size());
    for (const std::string& name : names) hashes_.insert(hash_of(name));
}

void KnownNames::renamed(std::string_view from, std::string_view to) {
    // A name renamed away is free again; only one of equal hashes goes.
    const auto old = hashes_.find(hash_of(from));
    if (old != hashes_.end()) hashes_.erase(old);
    hashes_.insert(hash_of(to));
}

bool KnownNames::knows(std::string_view name) const { return hashes_.count(hash_of(name)) > 0; }

}  // namespace renamer
