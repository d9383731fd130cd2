#pragma once
// The bracketed-performer rule: "087 [Zespół Testowy] Pierwsza piosenka.mp3"
// becomes "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3".
#include <optional>
#include <string_view>
#include <unicode/unistr.h>

namespace renamer {

// Only names ending in ".mp3", exactly these four lower-case characters, are taken.
bool has_mp3_suffix(std::string_view name);

// One instance serves a whole run.
class PerformerPattern {
public:
    // The new name, or nothing when the name holds no "[performer]" before ".mp3".
    std::optional<icu::UnicodeString> new_name(const icu::UnicodeString& file_name);
};

}  // namespace renamer
