// The bracketed-performer rule on hostile names: whatever the name, a new
// name ends in ".mp3", holds "__", brings in no separator or NUL, and carries
// the name's undecodable bytes over exactly and in order.
#include <cstddef>
#include <cstdint>

#include "core/names/performer_pattern.hpp"
#include "core/names/performer_pattern_match.hpp"
#include "core/names/entry_name.hpp"
#include "core/names/unicode_text.hpp"
#include "performer_pattern_reference.hpp"
#include "fuzz_checks.hpp"
#include "name_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One instance for every input, as one instance serves a whole run.
    static renamer::PerformerPattern pattern;
    const std::string_view name = fuzz::bytes_of(data, size);
    const icu::UnicodeString decoded = renamer::decode_name(name);
    fuzz::require(renamer::encode_name(decoded) == name, "encode(decode(name)) == name");

    static renamer::RegexPerformerPattern reference;
    fuzz::require(renamer::find_performer_pattern(decoded) == reference.find(decoded),
                  "the matcher finds the groups the regular expression finds");
    fuzz::require(renamer::leading_decimal_digits(decoded.getBuffer(), decoded.length()) ==
                      reference.leading_decimal_digits(decoded),
                  "the leading decimal digits are those of ^\\p{Nd}+");

    const auto new_name = pattern.new_name(decoded);
    if (!new_name) return 0;
    const std::string bytes = renamer::encode_name(*new_name);

    fuzz::require(bytes.ends_with(".mp3"), "the new name ends in .mp3");
    fuzz::require(fuzz::holds(bytes, "__"), "the new name holds __ between performer and title");
    fuzz::require(fuzz::holds(name, "/") || !fuzz::holds(bytes, "/"), "no / unless the name held one");
    fuzz::require(fuzz::holds(name, std::string_view("\0", 1)) || !fuzz::holds(bytes, std::string_view("\0", 1)),
                  "no NUL unless the name held one");
    // Judged on the text: removing the title's dots may set undecodable bytes
    // side by side ("\xEF.\xBF\xBD"), and then the new name's bytes spell
    // U+FFFD although every one of them is the name's own.
    fuzz::require(decoded.indexOf(char16_t{0xFFFD}) >= 0 || new_name->indexOf(char16_t{0xFFFD}) < 0,
                  "no U+FFFD unless the name held one");
    fuzz::require(fuzz::only_escapes_unpaired(*new_name), "the new name has no stray surrogate");
    fuzz::require(fuzz::is_subsequence(fuzz::escaped_bytes(*new_name), fuzz::escaped_bytes(decoded)),
                  "undecodable bytes in the new name are the name's own, in their order");
    if (renamer::has_mp3_suffix(name) && !fuzz::holds(name, "/")) {
        fuzz::require(renamer::has_mp3_suffix(bytes), "an mp3 name stays an mp3 name");
    }
    return 0;
}
