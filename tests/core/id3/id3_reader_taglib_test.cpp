// The ID3 reader against TagLib, the reference: every fixture and a seeded
// stream of generated tag shapes are read by both. The reader must give what
// the shape holds; TagLib must agree, or a row of the divergence table
// (tests/reference/taglib_reference.cpp) must name the shape and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "../data/id3/id3_tag_bytes.hpp"
#include "../reference/taglib_reference.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using taglib_reference::Reading;

namespace taglib_reference {
void PrintTo(const Reading& r, std::ostream* out) { *out << "'" << r.performer << "' / '" << r.title << "'"; }
}  // namespace taglib_reference

namespace {

// Reads the file both ways; a failure of the test where they differ and no
// row of the table explains it.
void expect_taglib_agrees(const std::string& path, const std::string& bytes, const Reading& reader) {
    EXPECT_EQ(taglib_reference::unexplained_difference_in_file(path, bytes, reader), "");
}

}  // namespace

TEST(Id3ReaderAgainstTagLib, EveryFixtureReadsAsTagLibReadsItOrAsTheTableSays) {
    renamer::Id3Reader reader;
    int read = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(id3_fixture(""))) {
        if (entry.path().extension() != ".mp3") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string path = entry.path().string();
        Reading reading;
        std::string refusal;
        ASSERT_TRUE(taglib_reference::read_with_reader(reader, path, reading, refusal)) << refusal;
        expect_taglib_agrees(path, file_bytes(path), reading);
        ++read;
    }
    EXPECT_GT(read, 0) << "no fixtures found";
}

namespace {

using id3_bytes::Encoding;

// A generated file and what it holds by construction.
struct Shape {
    std::string bytes;
    Reading holds;
    std::string description;
};

class ShapeGenerator {
public:
    explicit ShapeGenerator(unsigned seed) : random_(seed) {}

    Shape next() {
        Shape shape;
        if (chance(8)) return id3v1_only();
        const int version = pick({2, 3, 4});
        shape.description = "v2." + std::to_string(version);
        const bool tag_unsynchronised = version <= 3 && chance(3);
        // v2.4's tag flag: every frame unsynchronised on its own, its size the stored one.
        every_frame_unsynchronised_ = version == 4 && chance(6);
        if (every_frame_unsynchronised_) shape.description += ", every frame unsynchronised";
        std::string frames;
        std::vector<std::string> order = {"performer", "title"};
        for (int extra = pick({0, 1, 2, 3}); extra > 0; --extra) order.push_back("other");
        if (chance(4)) order.push_back("second performer");
        std::shuffle(order.begin() + (chance(2) ? 0 : 2), order.end(), random_);
        // The second performer only ever after the first.
        auto first = std::find(order.begin(), order.end(), "performer");
        auto second = std::find(order.begin(), order.end(), "second performer");
        if (second != order.end() && second < first) std::iter_swap(first, second);
        const bool no_performer = chance(8), no_title = chance(8);
        shape.holds = {"<none>", "<none>"};
        for (const std::string& what : order) {
            if (what == "other") {
                frames += other_frame(version);
            } else if (what == "second performer" && !no_performer) {
                frames += text_frame(version, "TPE1", {u"Drugi wykonawca"}, shape.description).first;
            } else if (what == "performer" && !no_performer) {
                auto [frame, value] = text_frame(version, "TPE1", values(), shape.description);
                frames += frame;
                shape.holds.performer = value;
            } else if (what == "title" && !no_title) {
                auto [frame, value] = text_frame(version, "TIT2", values(), shape.description);
                frames += frame;
                shape.holds.title = value;
            }
        }
        // A plain size is read as such only where a frame header follows it.
        if (plain_size_written_) frames += id3_bytes::frame(version, "PRIV", std::string("owner\0x", 7));
        plain_size_written_ = false;
        char flags = every_frame_unsynchronised_ ? id3_bytes::kUnsynchronised : '\0';
        std::string body;
        if (version >= 3 && chance(3)) {
            flags |= id3_bytes::kExtendedHeader;
            const bool crc = chance(2);
            body += version == 3 ? id3_bytes::v23_extended_header(0, crc) : id3_bytes::v24_extended_header(crc);
            shape.description += crc ? ", extended header with CRC" : ", extended header";
        }
        body += frames;
        const bool footer = version == 4 && chance(3);
        if (footer) {
            flags |= id3_bytes::kFooter;
            shape.description += ", footer";
        } else if (chance(2)) {
            body += std::string(pick({1, 10, 300}), '\0');
            shape.description += ", padding";
        }
        if (tag_unsynchronised) {
            flags |= id3_bytes::kUnsynchronised;
            body = id3_bytes::unsynchronised(body);
            shape.description += ", tag unsynchronised";
        }
        std::string junk;
        if (chance(4)) {
            junk = std::string(pick({1, 700, 3000}), '\x55');
            shape.description += ", junk before the audio";
        }
        shape.bytes = id3_bytes::tag_with(version, flags, body) + junk + silent_mp3();
        return shape;
    }

private:
    bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }
    int pick(std::initializer_list<int> choices) {
        return *(choices.begin() + std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_));
    }

    std::vector<std::u16string> values() {
        static const std::vector<std::u16string> pool = {u"Zespół", u"Łąka", u"Café ÿ", u"ÿÿ", u"A", u"", u"Grün",
                                                         u"Żółw 𝄞",
                                                         // Frames of 128 bytes and more: v2.4 sizes of two syncsafe bytes.
                                                         std::u16string(70, u'ł') + u" ÿ"};
        std::vector<std::u16string> chosen;
        for (int n = pick({1, 1, 2, 3}); n > 0; --n)
            chosen.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random_)]);
        if (chance(4)) chosen.push_back(u"");  // a closing terminator
        return chosen;
    }

    // The frame, and the first value it holds in UTF-8.
    std::pair<std::string, std::string> text_frame(int version, std::string id, std::vector<std::u16string> values,
                                                   std::string& description) {
        if (version == 2) id = id == "TPE1" ? "TP1" : "TT2";
        std::vector<Encoding> encodings = {Encoding::latin1, Encoding::utf16_bom};
        if (version == 4) encodings.insert(encodings.end(), {Encoding::utf16be, Encoding::utf8});
        const Encoding encoding = encodings[std::uniform_int_distribution<std::size_t>(0, encodings.size() - 1)(random_)];
        const bool big_endian_mark = chance(2);
        std::vector<std::string> stored;
        for (std::u16string& value : values) {
            if (encoding == Encoding::latin1)  // Latin-1 holds no Polish letters
                for (char16_t& c : value)
                    if (c > 0xFF) c = u'?';
            stored.push_back(encoded(encoding, value, big_endian_mark));
        }
        std::string first;
        icu::UnicodeString(values.front().data(), static_cast<int32_t>(values.front().size())).toUTF8String(first);
        // One empty value leaves the encoding byte alone: a frame without any value.
        if (values.size() == 1 && values.front().empty()) first = "<no value>";
        std::string body = id3_bytes::text_body(encoding, stored);
        char format = 0;
        if (version == 4 && chance(4)) {
            format |= 0x03;  // unsynchronised, with the data length
            body = id3_bytes::syncsafe(static_cast<uint32_t>(body.size())) +
                   (every_frame_unsynchronised_ ? body : id3_bytes::unsynchronised(body));
            description += ", " + id + " unsynchronised";
        } else if (version >= 3 && chance(5)) {
            const std::string size = version == 4 ? id3_bytes::syncsafe(static_cast<uint32_t>(body.size()))
                                                  : id3_bytes::big_endian(static_cast<uint32_t>(body.size()), 4);
            body = size + id3_bytes::zlib_compressed(body);
            format = version == 4 ? '\x09' : '\x80';
            description += ", " + id + " compressed";
        }
        if (version >= 3 && chance(6)) {
            // A group byte: first in v2.4, after the inflated size in v2.3.
            if (version == 4) {
                body = "\x21" + body;
                format |= 0x40;
            } else {
                body = (format & 0x80) ? body.substr(0, 4) + "\x21" + body.substr(4) : "\x21" + body;
                format |= 0x20;
            }
            description += ", " + id + " with a group byte";
        }
        std::string stored_id = id;
        if (version == 3 && chance(6)) {
            stored_id = std::string(id == "TPE1" ? "TP1" : "TT2") + '\0';  // iTunes' v2.2 identifiers in v2.3
            description += ", " + id + " as " + stored_id.substr(0, 3);
        }
        std::string encrypted;
        if (version >= 3 && chance(8)) {
            // An encrypted frame of the same identifier first: no text, the next one counts.
            encrypted = framed(version, stored_id, std::string("\x80szyfr", 6), version == 3 ? 0x40 : 0x04);
            description += ", an encrypted " + id + " first";
        }
        return {encrypted + framed(version, stored_id, body, format), first};
    }

    // One frame; in v2.4, with every frame unsynchronised where the tag
    // says so, and now and then with its size written plainly where it is
    // 128 or more (as iTunes writes them).
    std::string framed(int version, const std::string& id, std::string body, char format = 0) {
        if (every_frame_unsynchronised_) body = id3_bytes::unsynchronised(body);
        if (version != 4 || body.size() < 128 || !chance(3)) return id3_bytes::frame(version, id, body, format);
        plain_size_written_ = true;
        return id + id3_bytes::big_endian(static_cast<uint32_t>(body.size()), 4) + std::string{'\0', format} + body;
    }

    static std::string encoded(Encoding encoding, const std::u16string& text, bool big_endian_mark) {
        if (text.empty() && encoding == Encoding::utf16_bom) return {};
        switch (encoding) {
        case Encoding::utf16_bom:
            return big_endian_mark ? "\xFE\xFF" + id3_bytes::utf16be(text) : "\xFF\xFE" + id3_bytes::utf16le(text);
        case Encoding::utf16be:
            return id3_bytes::utf16be(text);
        case Encoding::latin1:
            return std::string(text.begin(), text.end());
        case Encoding::utf8: {
            std::string bytes;
            return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(bytes);
        }
        }
        return {};
    }

    std::string other_frame(int version) {
        const int kind = pick({0, 1, 2, 3});
        const char* ids[2][4] = {{"PIC", "COM", "TXX", "TAL"}, {"APIC", "COMM", "TXXX", "PRIV"}};
        const std::string id = ids[version == 2 ? 0 : 1][kind];
        std::string body;
        switch (kind) {
        case 0:
            // Spelt with their lengths: a literal's zero bytes would end it.
            body = std::string("\0image/png\0\x03\0", 14) + std::string(pick({10, 200, 2000, 70000}), '\xFF');
            break;
        case 1:
            body = std::string("\0pol\0Komentarz", 14);
            break;
        case 2:
            body = std::string("\0opis\0warto\xB6\xE6", 12);
            break;
        default:
            body = std::string("owner\0", 6) + std::string(20, '\x01');
            break;
        }
        return version == 2 ? id3_bytes::frame(version, id, body) : framed(version, id, body);
    }

    Shape id3v1_only() {
        Shape shape;
        shape.description = "ID3v1 alone";
        const bool performer = chance(2), title = chance(2);
        shape.bytes = silent_mp3() + id3_bytes::id3v1_tag(performer ? "Wykonawca \xB3" : "", title ? " Tytu\xB3  " : "");
        shape.holds = {performer ? "Wykonawca ³" : "<none>", title ? "Tytu³" : "<none>"};
        return shape;
    }

    std::mt19937 random_;
    bool every_frame_unsynchronised_ = false;
    bool plain_size_written_ = false;
};

}  // namespace

TEST(Id3ReaderAgainstTagLib, GeneratedTagShapesReadAsTheyHoldAndAsTagLibReadsThemOrAsTheTableSays) {
    const TempDir dir;
    renamer::Id3Reader reader;
    ShapeGenerator shapes(20261218);
    for (int i = 0; i < 3000; ++i) {
        const Shape shape = shapes.next();
        SCOPED_TRACE("shape " + std::to_string(i) + ": " + shape.description);
        const std::string path = dir.add_file("shape.mp3", shape.bytes);
        Reading reading;
        std::string refusal;
        ASSERT_TRUE(taglib_reference::read_with_reader(reader, path, reading, refusal)) << refusal;
        EXPECT_EQ(reading, shape.holds);
        expect_taglib_agrees(path, shape.bytes, reading);
        if (HasFailure()) break;
    }
}

namespace {

std::string with_byte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

}  // namespace

// One shape for each row of the divergence table: the reader gives what the
// documents say, and the row's own test names the shape, so that where
// TagLib differs on it the difference is explained by that row and no other.
TEST(Id3ReaderAgainstTagLib, EachRowOfTheTableNamesAShapeTheReaderReadsAsTheDocumentsSay) {
    using taglib_reference::Divergence;
    using namespace id3_bytes;
    const TempDir dir;
    renamer::Id3Reader reader;
    const std::string performer = frame(4, "TPE1", text_body(Encoding::utf8, {"Wykonawca"}));
    struct Case {
        Divergence row;
        std::string bytes;
        Reading holds;
    };
    const std::vector<Case> cases = {
        {Divergence::empty_value,
         tag(4, frame(4, "TPE1", text_body(Encoding::utf8, {"", "Drugi"}))) + silent_mp3(),
         {"", "<none>"}},
        {Divergence::v23_extended_header_size,
         tag_with(3, kExtendedHeader,
                  v23_extended_header(0, false) + frame(3, "TPE1", text_body(Encoding::latin1, {"Trzy"}))) +
             silent_mp3(),
         {"Trzy", "<none>"}},
        {Divergence::lost_short_last_frame,
         tag_with(4, kFooter, performer + frame(4, "TIT2", text_body(Encoding::utf8, {"X"}))) + silent_mp3(),
         {"Wykonawca", "X"}},
        // TT2 "A" and its terminator take nine bytes, one byte of padding after them.
        {Divergence::frame_in_last_ten_bytes,
         tag(2, frame(2, "TT2", text_body(Encoding::latin1, {"A", ""})) + std::string(1, '\0')) + silent_mp3(),
         {"<none>", "A"}},
        {Divergence::unsynchronised_without_data_length,
         tag(4, frame(4, "TPE1", unsynchronised(text_body(Encoding::latin1, {"\xFF", "B"})), '\x02')) + silent_mp3(),
         {"ÿ", "<none>"}},
        {Divergence::version_byte_ff, with_byte(tag(4, performer), 3, '\xFF') + silent_mp3(), {"<none>", "<none>"}},
        {Divergence::unknown_version, with_byte(tag(4, performer), 3, '\x05') + silent_mp3(), {"<none>", "<none>"}},
        {Divergence::v22_compression,
         tag_with(2, '\x40', frame(2, "TP1", text_body(Encoding::latin1, {"Dwa"}))) + silent_mp3(),
         {"<none>", "<none>"}},
        // v2.4: the group byte, then the text.
        {Divergence::group_byte,
         tag(4, frame(4, "TPE1", "\x07" + text_body(Encoding::latin1, {"Grupa"}), '\x40')) + silent_mp3(),
         {"Grupa", "<none>"}},
        // A data length of 40 where the frame holds 6 bytes: the next frame is not the title's text.
        {Divergence::data_past_frame,
         tag(4, frame(4, "TPE1", syncsafe(40) + text_body(Encoding::utf8, {"Krótki"}), '\x01') +
                    frame(4, "TIT2", text_body(Encoding::utf8, {"Tytuł"}))) +
             silent_mp3(),
         {"Krótki", "Tytuł"}},
        {Divergence::tag_not_at_start, "xyz" + tag(4, performer) + silent_mp3(), {"<none>", "<none>"}},
        {Divergence::ape_magic_over_id3v1,
         silent_mp3() + "APE" + id3v1_tag("Wykonawca", "EX tytu\xB3"),
         {"Wykonawca", "EX tytu³"}},
    };
    ASSERT_EQ(cases.size(), taglib_reference::divergences().size()) << "a row without its shape here";
    for (const Case& c : cases) {
        const auto row = std::find_if(taglib_reference::divergences().begin(), taglib_reference::divergences().end(),
                                      [&](const auto& r) { return r.which == c.row; });
        ASSERT_NE(row, taglib_reference::divergences().end());
        SCOPED_TRACE(row->shape);
        const std::string path = dir.add_file("row.mp3", c.bytes);
        Reading reading;
        std::string refusal;
        ASSERT_TRUE(taglib_reference::read_with_reader(reader, path, reading, refusal)) << refusal;
        EXPECT_EQ(reading, c.holds);
        // Whatever TagLib makes of it, this row is among those the shape shows.
        const Reading taglib = taglib_reference::read_with_taglib(path, true);
        const std::vector<Divergence> shown = taglib_reference::divergences_shown_by(c.bytes, reading, taglib);
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.row), shown.end());
        EXPECT_EQ(taglib_reference::unexplained_difference_in_file(path, c.bytes, reading), "");
    }
}
