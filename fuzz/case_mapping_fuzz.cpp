// Both case mappings on hostile names: each is idempotent, carries the name's
// undecodable bytes back exactly and in order, brings in no separator, NUL or
// replacement character, and the ASCII shortcut agrees with the full mapping.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/names/case_mapping.hpp"
#include "core/names/entry_name.hpp"
#include "case_mapping_oracle.hpp"
#include "fuzz_checks.hpp"
#include "name_values.hpp"

namespace {

void check_mapping(std::string_view name, renamer::LetterCase target) {
    const std::string mapped = renamer::name_in_case(name, target);
    const icu::UnicodeString text = renamer::decode_name(name);
    const icu::UnicodeString full =
        target == renamer::LetterCase::upper ? renamer::to_upper_case(text) : renamer::to_lower_case(text);

    fuzz::require(mapped == renamer::encode_name(full), "the name maps as its decoded text maps");
    fuzz::require(renamer::name_in_case(mapped, target) == mapped, "mapping its own result changes nothing");
    fuzz::require(fuzz::escaped_bytes(renamer::decode_name(mapped)) == fuzz::escaped_bytes(text),
                  "undecodable bytes come back exactly, in the same order");
    fuzz::require(std::count(mapped.begin(), mapped.end(), '/') == std::count(name.begin(), name.end(), '/'),
                  "no / appears or goes");
    fuzz::require(std::count(mapped.begin(), mapped.end(), '\0') == std::count(name.begin(), name.end(), '\0'),
                  "no NUL appears or goes");
    fuzz::require(fuzz::holds(name, fuzz::kReplacement) || !fuzz::holds(mapped, fuzz::kReplacement),
                  "no U+FFFD unless the name held one");
    fuzz::require(name.empty() == mapped.empty(), "a name never maps to nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name = fuzz::bytes_of(data, size);
    check_mapping(name, renamer::LetterCase::lower);
    check_mapping(name, renamer::LetterCase::upper);
    return 0;
}
