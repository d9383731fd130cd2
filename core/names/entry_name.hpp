#pragma once
// Entry names are bytes. The name rules work on Unicode text, so a name is
// decoded losslessly: every byte that is not part of valid UTF-8 becomes its own
// lone low surrogate U+DC80..U+DCFF (valid UTF-8 can never encode a surrogate),
// and encoding turns each such surrogate back into the very byte it came from.
#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace renamer {

icu::UnicodeString decode_name(std::string_view bytes);
// The text encoded back into `bytes`, whose storage is reused (for a loop
// over many names).
void encode_name(const icu::UnicodeString& text, std::string& bytes);

}  // namespace renamer
