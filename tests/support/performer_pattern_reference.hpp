#pragma once
// The bracketed-performer pattern as ICU's regular-expression engine reads it:
// the reference that the hand-written matcher is checked against in the tests
// and the fuzz target.
#include <memory>
#include <optional>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "core/names/performer_pattern_match.hpp"

namespace renamer {

class RegexPerformerPattern {
public:
    RegexPerformerPattern();
    ~RegexPerformerPattern();
    std::optional<PatternGroups> find(const icu::UnicodeString& name);
    // Leading "^\p{Nd}+" in the units of `title` (0 when none).
    int32_t leading_decimal_digits(const icu::UnicodeString& title);

private:
    std::unique_ptr<icu::RegexMatcher> name_pattern_;
    std::unique_ptr<icu::RegexMatcher> leading_digits_;
};

}  // namespace renamer
