// The ID3v1 tag: its fixed fields of thirty Latin-1 bytes, each ending at its
// first zero byte with white space taken off both ends; and the files it is
// read for. TagLib reads ID3v1 the same way, and is asked for every row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/id3/id3_tag_bytes.hpp"
#include "../reference/taglib_reference.hpp"
#include "id3_file_reading.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

using namespace std::string_literals;

TEST(Id3v1Tag, ReadsEachFieldToItsFirstZeroByteWithoutItsWhiteSpace) {
    const TempDir dir;
    struct Case {
        const char* rule;
        std::string artist;  // as stored, up to 30 bytes
        std::string title;
        std::string reading;
    };
    const std::vector<Case> cases = {
        {"all thirty characters of each field", "Wykonawca z trzydziestoma zn.9", "Tytul ma trzydziesci znakow.IX",
         "Wykonawca z trzydziestoma zn.9 / Tytul ma trzydziesci znakow.IX"},
        {"space, tab, line feed, form feed and carriage return are trimmed", " \t\n\f\rKto?\r\f\n\t ", "  Gdzie?  ",
         "Kto? / Gdzie?"},
        {"a vertical tab is no white space here", "\vKto?\v", "Gdzie?", "\vKto?\v / Gdzie?"},
        {"a no-break space is no white space here", "\xA0Kto?\xA0", "Gdzie?", "\u00A0Kto?\u00A0 / Gdzie?"},
        {"white space inside stays", "Kto  \t tam?", "Gdzie?", "Kto  \t tam? / Gdzie?"},
        {"a field ends at its first zero byte", "Kto?\0smieci po zerze"s, "Gdzie?\0\0x"s, "Kto? / Gdzie?"},
        {"a field of white space alone holds no value", " \t ", "Gdzie?", "<none> / Gdzie?"},
        {"an empty field holds no value", "", "", "<none> / <none>"},
        {"Latin-1 letters", "\xB3\xF3\x64\xBC", "\xC6ma", "³ód¼ / Æma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string bytes = silent_mp3() + id3_bytes::id3v1_tag(c.artist, c.title);
        const std::string path = dir.add_file("v1.mp3", bytes);
        EXPECT_EQ(id3_reading::reading_of_file(path), c.reading);
        taglib_reference::Reading reading;
        std::string refusal;
        static renamer::Id3Reader reader;
        ASSERT_TRUE(taglib_reference::read_with_reader(reader, path, reading, refusal)) << refusal;
        EXPECT_EQ(taglib_reference::unexplained_difference_in_file(path, bytes, reading), "");
    }
}

// Only a file without an ID3v2 tag at its start is read for an ID3v1 tag:
// a header that opens no tag falls back, one that opens a tag does not,
// whatever the tag holds.
TEST(Id3v1Tag, IsReadOnlyWhereNoId3v2TagOpensTheFile) {
    using namespace id3_bytes;
    const TempDir dir;
    const std::string tail = id3v1_tag("Stary", "Dawny");
    const std::string performer = frame(4, "TPE1", text_body(Encoding::latin1, {"Nowy"}));
    const auto with_byte = [](std::string bytes, std::size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* rule;
        std::string bytes;
        std::string reading;
    };
    const std::vector<Case> cases = {
        {"no ID3v2 tag", silent_mp3() + tail, "Stary / Dawny"},
        {"an ID3v2 tag with the performer", tag(4, performer) + silent_mp3() + tail, "Nowy / <none>"},
        {"an ID3v2 tag with neither frame",
         tag(4, frame(4, "TALB", text_body(Encoding::latin1, {"Album"}))) + silent_mp3() + tail, "<none> / <none>"},
        {"an ID3v2 tag whose frames cannot be read (v2.2 compressed)",
         tag_with(2, '\x40', frame(2, "TP1", text_body(Encoding::latin1, {"Dwa"}))) + silent_mp3() + tail,
         "<none> / <none>"},
        {"a revision byte of 0xFF opens no tag", with_byte(tag(4, performer), 4, '\xFF') + silent_mp3() + tail,
         "Stary / Dawny"},
        {"version 5 opens no tag", with_byte(tag(4, performer), 3, '\x05') + silent_mp3() + tail, "Stary / Dawny"},
        {"a tag of size 0 is none", "ID3\x04\0\0\0\0\0\0"s + silent_mp3() + tail, "Stary / Dawny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(id3_reading::reading_of(dir, c.bytes), c.reading);
    }
}
