#include "core/id3_text_values.hpp"

#include <stdexcept>

#include <unicode/ucnv.h>

namespace renamer {

namespace {

// The encoding bytes of ID3v2 text. TagLib reads 4 as UTF-16 little-endian
// and any higher byte as big-endian UTF-16; so does this reader.
enum Encoding : unsigned char { kLatin1 = 0, kUtf16WithBom = 1, kUtf16be = 2, kUtf8 = 3, kUtf16le = 4 };

bool is_wide(unsigned char encoding) { return encoding != kLatin1 && encoding != kUtf8; }

// The text up to the first terminator, or all of it when none closes it.
// UTF-16 values end at a zero pair at an even offset; the encodings past 4,
// which TagLib reads as UTF-16 too, at a single zero byte there.
std::string_view up_to_terminator(std::string_view text, unsigned char encoding) {
    if (!is_wide(encoding)) return text.substr(0, text.find('\0'));
    const bool single_zero = encoding > kUtf16le;
    for (std::size_t i = 0; i + 1 < text.size() + (single_zero ? 1 : 0); i += 2)
        if (text[i] == '\0' && (single_zero || text[i + 1] == '\0')) return text.substr(0, i);
    return text;
}

// A converter that stops at the first byte sequence it cannot read, as
// TagLib does: such a value reads as empty.
UConverter* open_converter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU has no converter for ") + name);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return converter;
}

}  // namespace

struct Id3TextDecoder::Converters {
    UConverter* latin1 = open_converter("ISO-8859-1");
    UConverter* utf8 = open_converter("UTF-8");
    UConverter* utf16be = open_converter("UTF-16BE");
    UConverter* utf16le = open_converter("UTF-16LE");

    ~Converters() {
        for (UConverter* converter : {latin1, utf8, utf16be, utf16le}) ucnv_close(converter);
    }

    // The converter for `value` in `encoding`, with a byte order mark taken
    // off the value where the encoding has one; none for UTF-16 without a
    // mark, which TagLib reads as an empty value.
    UConverter* converter_for(unsigned char encoding, std::string_view& value) const {
        switch (encoding) {
        case kLatin1:
            return latin1;
        case kUtf8:
            return utf8;
        case kUtf16le:
            return utf16le;
        case kUtf16WithBom: {
            const std::string_view mark = value.substr(0, 2);
            value.remove_prefix(mark.size());
            if (mark == "\xFE\xFF") return utf16be;
            if (mark == "\xFF\xFE") return utf16le;
            return nullptr;
        }
        default:
            return utf16be;
        }
    }
};

Id3TextDecoder::Id3TextDecoder() : converters_(std::make_unique<Converters>()) {}
Id3TextDecoder::~Id3TextDecoder() = default;

std::optional<icu::UnicodeString> Id3TextDecoder::first_value(std::string_view fields) {
    if (fields.size() < 2) return std::nullopt;
    const auto encoding = static_cast<unsigned char>(fields[0]);
    const bool wide = is_wide(encoding);
    std::string_view value = up_to_terminator(fields.substr(1), encoding);
    UConverter* converter = converters_->converter_for(encoding, value);
    icu::UnicodeString text;
    if (converter == nullptr || value.empty()) return text;
    // A lone last byte of UTF-16 is no unit; TagLib leaves it out too.
    if (wide) value = value.substr(0, value.size() & ~std::size_t{1});
    // One unit a byte at most, or one a pair in UTF-16: short values fit in
    // the string itself, with no allocation.
    const auto capacity = static_cast<int32_t>(wide ? value.size() / 2 : value.size());
    char16_t* units = text.getBuffer(capacity);
    if (units == nullptr) throw std::bad_alloc();
    ucnv_resetToUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    char16_t* end = units;
    const char* source = value.data();
    ucnv_toUnicode(converter, &end, units + capacity, &source, value.data() + value.size(), nullptr, true, &status);
    text.releaseBuffer(U_SUCCESS(status) ? static_cast<int32_t>(end - units) : 0);
    return text;
}

}  // namespace renamer
