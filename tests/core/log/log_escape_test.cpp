// What a log line holds for a name from outside: controls as visible escapes,
// everything else as it came.
#include <gtest/gtest.h>

#include <string>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "captured_log.hpp"
#include "core/log/log_escape.hpp"
#include "core/log/log_unescape.hpp"
#include "printable_name.hpp"
#include "temp_dir.hpp"

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    renamer::append_log_escaped(out, text);
    return out;
}

struct EscapeCase {
    std::string text;
    std::string logged;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << printable_name(c.text); }

using namespace std::string_literals;

const EscapeCase kEscapeCases[] = {
    {"Raport\nZmieniono: Umowa.PDF -> umowa.pdf", "Raport\\nZmieniono: Umowa.PDF -> umowa.pdf"},
    {"Nadpisz\rmnie", "Nadpisz\\rmnie"},
    {"a\tb", "a\\tb"},
    {"\x1B]0;tytuł\x07\x1B[2J.mp3", "\\x1B]0;tytuł\\x07\\x1B[2J.mp3"},
    {"zero\0bajt"s, "zero\\x00bajt"},
    {"\x01\x1F", "\\x01\\x1F"},
    {"usuń\x7F", "usuń\\x7F"},
    {"C1 \xC2\x80 \xC2\x85 \xC2\x9B[2J \xC2\x9F", "C1 \\u0080 \\u0085 \\u009B[2J \\u009F"},
    {"wiersz\xE2\x80\xA8"
     "akapit\xE2\x80\xA9",
     "wiersz\\u2028akapit\\u2029"},
    {"C:\\Muzyka\\n.mp3", "C:\\\\Muzyka\\\\n.mp3"},
    {"\\x41", "\\\\x41"},
    // Characters beside the escaped ones, with the same lead bytes.
    {"\xC2\xA0no-break \xC2\xA9 \xE2\x80\x93 \xE2\x80\xA6 \xE2\x80\xAF",
     "\xC2\xA0no-break \xC2\xA9 \xE2\x80\x93 \xE2\x80\xA6 \xE2\x80\xAF"},
    {"Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
    // The bidi controls, which reorder what a terminal shows.
    {"plik\xE2\x80\xAE"
     "3pm.exe",
     "plik\\u202E3pm.exe"},
    {"\xD8\x9C \xE2\x80\x8E\xE2\x80\x8F \xE2\x80\xAA\xE2\x80\xAC", "\\u061C \\u200E\\u200F \\u202A\\u202C"},
    {"\xE2\x81\xA6izolowany\xE2\x81\xA9", "\\u2066izolowany\\u2069"},
    // Their neighbours are characters like any other: ZWJ, U+2065, U+2070, Arabic alef.
    {"\xE2\x80\x8D \xE2\x81\xA5 \xE2\x81\xB0 \xD8\xA7", "\xE2\x80\x8D \xE2\x81\xA5 \xE2\x81\xB0 \xD8\xA7"},
    // A byte 0x80-0x9F outside valid UTF-8 is an 8-bit terminal's C1 control.
    {"CSI \x9B"
     "31m",
     "CSI \\x9B"
     "31m"},
    {"\x80\x9F\xA0\xBF", "\\x80\\x9F\xA0\xBF"},
    {"\xC5\x82\x82", "\xC5\x82\\x82"},
    {"\xF0\x9F\x98", "\xF0\\x9F\\x98"},
    {"\xE2\x80\xE2\x80\xAE", "\xE2\\x80\\u202E"},
    // The same bytes inside valid characters of two, three and four bytes stay.
    {"ł ś ć ę ą ń Ł Ó \xE0\xA0\x80 \xE3\x81\x82 \xF0\x9F\x98\x80",
     "ł ś ć ę ą ń Ł Ó \xE0\xA0\x80 \xE3\x81\x82 \xF0\x9F\x98\x80"},
    // Other bytes that are not valid UTF-8 stay raw, a lone 0xC2 or 0xE2 included.
    {"Dane\xFF\xFE \xB6\xF1", "Dane\xFF\xFE \xB6\xF1"},
    {"koniec\xC2", "koniec\xC2"},
    {"\xC2 \xC2\x41 \xE2\xA0 \xE2\xBF\x41 \xE2 \xD8", "\xC2 \xC2\x41 \xE2\xA0 \xE2\xBF\x41 \xE2 \xD8"},
    {"\xE2\x80", "\xE2\\x80"},
    // An invalid byte right before a control still lets the control be seen.
    {"\xFF\n\xC2\xC2\x85", "\xFF\\n\xC2\\u0085"},
    {"", ""},
};

class LogEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LogEscape, WritesControlsAndBackslashesAsEscapesAndNothingElse) {
    EXPECT_EQ(escaped(GetParam().text), GetParam().logged) << printable_name(escaped(GetParam().text));
}

TEST_P(LogEscape, ReadsBackToTheExactBytes) {
    EXPECT_EQ(renamer::log_unescaped(escaped(GetParam().text)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Names, LogEscape, ::testing::ValuesIn(kEscapeCases));

TEST(LogEscape, EscapesLeaveOnlyPrintableAsciiWhereTheControlsWere) {
    // Every code point that gets an escape, in one text.
    std::string all;
    for (int c = 0; c < 0x20; ++c) all.push_back(static_cast<char>(c));
    all += "\x7F\\";
    for (int c = 0x80; c < 0xA0; ++c) all.push_back(static_cast<char>(c));  // lone bytes
    for (int c = 0x80; c < 0xA0; ++c) all += {'\xC2', static_cast<char>(c)};
    all += "\xE2\x80\xA8\xE2\x80\xA9";
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (!u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL)) continue;
        char encoded[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, c);
        all.append(encoded, static_cast<size_t>(length));
    }

    const std::string logged = escaped(all);
    for (char c : logged) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << printable_name(logged);
    EXPECT_EQ(renamer::log_unescaped(logged), all);
}

// Plain text is passed over sixteen bytes at a time: each escaped character
// must be found wherever it falls in such a stretch, the last byte included.
TEST(LogEscape, FindsEachEscapeAtEveryPlaceInALongText) {
    const EscapeCase kinds[] = {{"\0"s, "\\x00"},
                                {"\x01", "\\x01"},
                                {"\x1F", "\\x1F"},
                                {"\n", "\\n"},
                                {"\x7F", "\\x7F"},
                                {"\\", "\\\\"},
                                {"\xC2\x85", "\\u0085"},
                                {"\xE2\x80\xA9", "\\u2029"},
                                {"\x20", " "},
                                {"\xC2\xA0", "\xC2\xA0"},
                                {"\x9B", "\\x9B"},
                                {"\xE2\x80\xAE", "\\u202E"},
                                {"\xD8\x9C", "\\u061C"},
                                {"\xC5\x82", "\xC5\x82"},
                                {"\xC5\x82\x82", "\xC5\x82\\x82"},
                                {"\xC5\x82\xC4\x99", "\xC5\x82\xC4\x99"},
                                {"\xE0\xA0\x80", "\xE0\xA0\x80"},
                                {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                                // Only its last byte may begin an escape: its lead is three back,
                                // across a block's start wherever that byte opens one.
                                {"\xF0\xA0\xA0\x80", "\xF0\xA0\xA0\x80"},
                                {"\xF0\xA0\xA0\x9B", "\xF0\xA0\xA0\x9B"}};
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    for (const EscapeCase& kind : kinds) {
        for (size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + kind.text + plain.substr(at);
            EXPECT_EQ(escaped(text), plain.substr(0, at) + kind.logged + plain.substr(at)) << printable_name(text);
        }
    }
}

// A line's parts are escaped each on its own, whether or not a letter seems
// to run on from one part into the next: a byte 0x80-0x9F that begins a
// part is a lone byte there, even after a letter's lead byte.
TEST(LogEscape, EscapesEachPartOfALineOnItsOwn) {
    const std::string texts[] = {"Zmieniono: ",
                                 "\xC5\x82\x82",
                                 "\xC5",
                                 "\x82 -> ",
                                 "\xE2\x80",
                                 "\xAE",
                                 "utwór 12.mp3",
                                 "a\nb",
                                 "\\",
                                 "",
                                 "abcdefghijklmnopqrstuvwxyz0123456789\xC5"};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            for (const std::string& c : texts) {
                std::string joined = "kept ";
                renamer::append_log_escaped(joined, {a, b, c});
                EXPECT_EQ(joined, "kept " + escaped(a) + escaped(b) + escaped(c))
                    << printable_name(a) << " | " << printable_name(b) << " | " << printable_name(c);
            }
        }
    }
    std::string joined;
    renamer::append_log_escaped(joined, {"\xC5", "\x82"});
    EXPECT_EQ(joined, "\xC5\\x82");
}

TEST(LogEscape, KeepsABackslashThatStartsNoEscapeWhenReadBack) {
    for (const char* line : {"\\", "a\\", "\\q", "\\x4", "\\xZZ", "\\u12", "\\u12G4"})
        EXPECT_EQ(renamer::log_unescaped(line), line) << line;
}

// What the log wrote, one line feed after each line; a last line without
// its line feed shows as such.
std::string written_by_log(std::string_view text) {
    CapturedLog captured;
    captured.log().line(text);
    return join_lines(captured.lines());
}

TEST(ConsoleLogEscape, EndsTheEscapedLineWithItsOnlyLineFeed) {
    EXPECT_EQ(written_by_log("Zmieniono: Raport\nZmieniono: x -> y\r -> raport"),
              "Zmieniono: Raport\\nZmieniono: x -> y\\r -> raport\n");
    EXPECT_EQ(written_by_log("Zmieniono: Łódź.txt -> łódź.txt"), "Zmieniono: Łódź.txt -> łódź.txt\n");
    EXPECT_EQ(written_by_log(""), "\n");
}

}  // namespace
