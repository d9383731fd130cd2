#include "core/names/case_mapping.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>

namespace renamer {

namespace {

// Each table unit's upper case, asked of ICU once.
struct UpperCaseTable {
    char16_t upper[kUnitUpperCaseEnd];
    UpperCaseTable() {
        for (char16_t c = 0; c < kUnitUpperCaseEnd; ++c) {
            icu::UnicodeString one(c);
            one.toUpper(icu::Locale::getRoot());
            upper[c] = one.length() == 1 ? one.charAt(0) : char16_t{0};
        }
    }
};

}  // namespace

const char16_t* unit_upper_case_table() {
    static const UpperCaseTable table;
    return table.upper;
}

void map_to_upper_case(icu::UnicodeString& text) {
    const char16_t* const upper = unit_upper_case_table();
    const int32_t length = text.length();
    const char16_t* units = text.getBuffer();
    int32_t i = 0;
    while (i < length && units[i] < kUnitUpperCaseEnd && upper[units[i]] != 0) ++i;
    // Any other unit, or a mapping that lengthens: ICU maps the whole text.
    if (i < length || units == nullptr) {
        text.toUpper(icu::Locale::getRoot());
        return;
    }
    char16_t* out = text.getBuffer(length);
    if (out == nullptr) throw std::bad_alloc();
    for (i = 0; i < length; ++i) out[i] = upper[out[i]];
    text.releaseBuffer(length);
}

namespace {

bool is_ascii(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Writes into the mapper's buffer, which keeps its size from one name to the
// next. ICU hands over one character or one run of unchanged bytes at a
// time: mostly one character, for which a call of memcpy or of
// std::string::append would cost more than the copy.
class BufferSink final : public icu::ByteSink {
public:
    explicit BufferSink(std::string& buffer)
        : buffer_(buffer), at_(buffer.data()), end_(buffer.data() + buffer.size()) {}
    void Append(const char* bytes, int32_t n) override {
        char* const at = at_;
        // One character, the common piece: copied byte by byte, no call.
        if (static_cast<uint32_t>(n) <= 4 && n <= end_ - at) {
            switch (n) {
            case 4:
                at[3] = bytes[3];
                [[fallthrough]];
            case 3:
                at[2] = bytes[2];
                [[fallthrough]];
            case 2:
                at[1] = bytes[1];
                [[fallthrough]];
            case 1:
                at[0] = bytes[0];
                [[fallthrough]];
            default:
                break;
            }
            at_ = at + n;
            return;
        }
        append_longer(bytes, n);
    }
    std::string_view written() const { return {buffer_.data(), static_cast<size_t>(at_ - buffer_.data())}; }

private:
    [[gnu::noinline]] void append_longer(const char* bytes, int32_t n) {
        if (n <= 0) return;
        if (n > end_ - at_) make_room(n);
        std::memcpy(at_, bytes, static_cast<size_t>(n));
        at_ += n;
    }

    void make_room(int32_t n) {
        const auto length = static_cast<size_t>(at_ - buffer_.data());
        buffer_.resize(std::max(buffer_.size() * 2, length + static_cast<size_t>(n)));
        at_ = buffer_.data() + length;
        end_ = buffer_.data() + buffer_.size();
    }

    std::string& buffer_;
    char* at_;
    char* end_;
};

}  // namespace

NameCaseMapper::NameCaseMapper(LetterCase target) : target_(target) {}

const std::string& NameCaseMapper::map(std::string_view name) {
    return is_ascii(name) ? map_ascii(name) : map_unicode(name);
}

// Plain ASCII names, the common case, need no case map: ASCII letters map to
// ASCII letters and no ASCII character has a context rule.
const std::string& NameCaseMapper::map_ascii(std::string_view name) {
    mapped_.assign(name);
    for (char& c : mapped_) {
        if (target_ == LetterCase::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (target_ == LetterCase::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return mapped_;
}

// ICU copies ill-formed UTF-8 through unchanged, and its Final_Sigma context
// ends at such bytes, as it ends at the escapes of the decoded text.
const std::string& NameCaseMapper::map_unicode(std::string_view name) {
    using Convert = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*, UErrorCode&);
    const Convert convert =
        target_ == LetterCase::upper ? Convert{icu::CaseMap::utf8ToUpper} : Convert{icu::CaseMap::utf8ToLower};
    // Most names keep their length, or about it.
    if (mapped_.size() < name.size() + 16) mapped_.resize(name.size() + 16);
    BufferSink sink(mapped_);
    UErrorCode status = U_ZERO_ERROR;
    convert(/* the root locale */ "", 0, icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), sink,
            nullptr, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("case mapping failed: ") + u_errorName(status));
    // Cut to the mapped length; the storage stays for the next name.
    mapped_.resize(sink.written().size());
    return mapped_;
}

std::string name_in_case(std::string_view name, LetterCase target) {
    thread_local NameCaseMapper lower(LetterCase::lower), upper(LetterCase::upper);
    return std::string((target == LetterCase::upper ? upper : lower).map(name));
}

bool same_letters_in_any_case(std::string_view a, std::string_view b) {
    return name_in_case(a, LetterCase::lower) == name_in_case(b, LetterCase::lower) ||
           name_in_case(a, LetterCase::upper) == name_in_case(b, LetterCase::upper);
}

}  // namespace renamer
