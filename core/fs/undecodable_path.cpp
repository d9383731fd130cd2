#include "core/fs/undecodable_path.hpp"

#include <vector>
#include <string_view>
#include <unicode/utf8.h>

#include "core/fs/descriptor_volume.hpp"

namespace renamer {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The name as a text shows it: each run of bytes that are not UTF-8, and of
// U+FFFD itself, as one U+FFFD (decoders differ in how many they make of one
// undecodable sequence). `undecodable` tells whether it held such bytes.
std::string as_shown(std::string_view name, bool& undecodable) {
    std::string shown;
    undecodable = false;
    bool in_replacement = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || c == 0xFFFD) {
            undecodable |= c < 0;
            if (!in_replacement) shown += kReplacement;
            in_replacement = true;
        } else {
            shown.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            in_replacement = false;
        }
    }
    return shown;
}

// Whether an entry of `parent` other than `component` itself shows as it.
bool has_undecodable_lookalike(const std::string& parent, std::string_view component) {
    bool undecodable = false;
    const std::string shown = as_shown(component, undecodable);
    // A listing alone: no run's record of names to build for it.
    std::vector<std::string> names;
    if (DescriptorVolume(parent).list(names, nullptr, nullptr) != 0) return true;
    for (const std::string& name : names) {
        if (as_shown(name, undecodable) == shown && undecodable) return true;
    }
    return false;
}

}  // namespace

bool may_stand_for_undecodable_bytes(const std::string& path) {
    if (path.find(kReplacement) == std::string::npos) return false;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view component = std::string_view(path).substr(start, end - start);
        if (component.find(kReplacement) != std::string_view::npos) {
            const std::string parent = start == 0 ? "." : start == 1 ? "/" : path.substr(0, start - 1);
            if (has_undecodable_lookalike(parent, component)) return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace renamer
