#include "performer_pattern_reference.hpp"

#include <stdexcept>
#include <string>

namespace renamer {

namespace {

// The white-space set of is_white_space (Unicode White_Space plus the
// information separators U+001C..U+001F) as a regular-expression class.
constexpr const char16_t* kWhiteSpaceClass = u"[\\p{White_Space}\\u001C-\\u001F]";

// UNIX_LINES: the any-character class stops at the line feed alone, not at a
// carriage return or the Unicode line and paragraph separators.
std::unique_ptr<icu::RegexMatcher> compile(const icu::UnicodeString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_UNIX_LINES, status);
    if (U_FAILURE(status)) throw std::logic_error(std::string("bad pattern: ") + u_errorName(status));
    return matcher;
}

icu::UnicodeString name_pattern_text() {
    icu::UnicodeString pattern(u"\\[(.*?)\\]");
    pattern.append(kWhiteSpaceClass).append(u"*(.*)\\.mp3");
    return pattern;
}

}  // namespace

RegexPerformerPattern::RegexPerformerPattern()
    : name_pattern_(compile(name_pattern_text())), leading_digits_(compile(u"^\\p{Nd}+")) {}

RegexPerformerPattern::~RegexPerformerPattern() = default;

std::optional<PatternGroups> RegexPerformerPattern::find(const icu::UnicodeString& name) {
    UErrorCode status = U_ZERO_ERROR;
    name_pattern_->reset(name);
    if (!name_pattern_->find(status) || U_FAILURE(status)) return std::nullopt;
    PatternGroups groups{name_pattern_->start(1, status), name_pattern_->end(1, status),
                         name_pattern_->start(2, status), name_pattern_->end(2, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return groups;
}

int32_t RegexPerformerPattern::leading_decimal_digits(const icu::UnicodeString& title) {
    UErrorCode status = U_ZERO_ERROR;
    leading_digits_->reset(title);
    if (!leading_digits_->lookingAt(status) || U_FAILURE(status)) return 0;
    return leading_digits_->end(status);
}

}  // namespace renamer
