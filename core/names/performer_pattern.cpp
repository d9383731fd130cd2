#include "core/names/performer_pattern.hpp"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "core/names/performer_pattern_match.hpp"
#include "core/names/unicode_text.hpp"

namespace renamer {

namespace {

// The new name is written straight into one buffer, part after part, with no
// text of its own for the performer or the title.
class NameWriter {
public:
    NameWriter(icu::UnicodeString& name, int32_t capacity)
        : name_(name), start_(name.getBuffer(capacity)), at_(start_), capacity_(capacity) {}
    ~NameWriter() { name_.releaseBuffer(written()); }
    NameWriter(const NameWriter&) = delete;
    NameWriter& operator=(const NameWriter&) = delete;

    bool ok() const { return start_ != nullptr; }
    int32_t written() const { return static_cast<int32_t>(at_ - start_); }
    char16_t* at() { return at_; }

    // Upper case (root locale, full mapping) of the performer, every space
    // then replaced by "_". False when it does not fit.
    bool append_performer(const char16_t* units, int32_t length) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t mapped = u_strToUpper(at_, capacity_ - written(), units, length, "", &status);
        if (U_FAILURE(status)) return false;
        for (int32_t i = 0; i < mapped; ++i) {
            if (at_[i] == u' ') at_[i] = u'_';
        }
        at_ += mapped;
        return true;
    }

    // Every space replaced by "_" and every "." left out.
    void append_title(const char16_t* units, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            if (units[i] != u'.') *at_++ = units[i] == u' ' ? u'_' : units[i];
        }
    }

    void append(const char16_t* text, int32_t length) {
        for (int32_t i = 0; i < length; ++i) *at_++ = text[i];
    }

    // The part from `from` on kept as [from + start, from + end).
    void keep(char16_t* from, int32_t start, int32_t end) {
        for (int32_t i = start; i < end; ++i) from[i - start] = from[i];
        at_ = from + (end - start);
    }

private:
    icu::UnicodeString& name_;
    char16_t* start_;
    char16_t* at_;
    int32_t capacity_;
};

// A title that starts with a digit loses its leading decimal digits and then
// the underscores at both of its ends. `title` runs to the writer's end.
void drop_leading_number(NameWriter& out, char16_t* title) {
    const auto length = static_cast<int32_t>(out.at() - title);
    if (length == 0) return;
    UChar32 first;
    U16_GET(title, 0, 0, length, first);
    if (!is_digit_character(first)) return;
    int32_t start = leading_decimal_digits(title, length);
    int32_t end = length;
    while (start < end && title[start] == u'_') ++start;
    while (end > start && title[end - 1] == u'_') --end;
    out.keep(title, start, end);
}

// Upper case makes a text at most three times as long.
constexpr int32_t kMostUnitsPerUpperCaseUnit = 3;

}  // namespace

bool has_mp3_suffix(std::string_view name) { return name.ends_with(".mp3"); }

std::optional<icu::UnicodeString> PerformerPattern::new_name(const icu::UnicodeString& file_name) {
    const std::optional<PatternGroups> groups = find_performer_pattern(file_name);
    if (!groups) return std::nullopt;
    int32_t performer_start = groups->performer_start, performer_end = groups->performer_end;
    int32_t title_start = groups->title_start, title_end = groups->title_end;
    trim_white_space(file_name, performer_start, performer_end);
    trim_white_space(file_name, title_start, title_end);

    const char16_t* units = file_name.getBuffer();
    const int32_t performer_length = performer_end - performer_start;
    const int32_t title_length = title_end - title_start;
    icu::UnicodeString new_name;
    {
        NameWriter out(new_name, performer_length * kMostUnitsPerUpperCaseUnit + title_length + 6);
        if (!out.ok() || !out.append_performer(units + performer_start, performer_length)) return std::nullopt;
        out.append(u"__", 2);
        char16_t* formatted_title = out.at();
        out.append_title(units + title_start, title_length);
        drop_leading_number(out, formatted_title);
        out.append(u".mp3", 4);
    }
    return new_name;
}

}  // namespace renamer
