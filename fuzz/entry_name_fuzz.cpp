// Lossless name decoding: any byte string comes back from decode and encode
// exactly, and decoding never invents a replacement character.
#include <cstddef>
#include <cstdint>

#include "core/names/entry_name.hpp"
#include "fuzz_checks.hpp"
#include "name_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name = fuzz::bytes_of(data, size);
    const icu::UnicodeString text = renamer::decode_name(name);

    fuzz::require(renamer::encode_name(text) == name, "encode_name(decode_name(bytes)) == bytes");
    // An implication: a name already spelling U+FFFD in UTF-8 may decode to it, any other name
    // must not.
    fuzz::require(fuzz::holds(name, fuzz::kReplacement) || text.indexOf(char16_t{0xFFFD}) < 0,
                  "decoding yields U+FFFD only where the name holds it");
    // Escapes are themselves lone low surrogates, so they are exempt; a lone high surrogate or a
    // low one outside U+DC80 to U+DCFF fails.
    fuzz::require(fuzz::only_escapes_unpaired(text), "the only unpaired surrogates are byte escapes");
    for (const uint8_t byte : fuzz::escaped_bytes(text)) {
        fuzz::require(byte >= 0x80, "only bytes outside ASCII are ever escaped");
    }
    if (fuzz::is_valid_utf8(name)) {
        // ICU can serve as the reference only for valid input, since fromUTF8 turns ill-formed
        // bytes into U+FFFD.
        fuzz::require(text ==
                          icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
                      "valid UTF-8 decodes as ICU decodes it");
    } else {
        // A lone byte 0xFF, for example, has to show up as U+DCFF.
        fuzz::require(!fuzz::escaped_bytes(text).empty(), "an ill-formed name keeps at least one escaped byte");
    }
    return 0;
}
