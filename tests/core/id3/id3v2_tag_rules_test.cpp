// The ID3v2 rules one at a time, each by a table of tags laid out byte by
// byte around the corner it turns on: what a header's flags and sizes mean in
// each version, where the frame walk steps and where it ends, what is
// unsynchronised and what a frame's flags put before its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/id3/id3_tag_bytes.hpp"
#include "id3_file_reading.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

using namespace id3_bytes;
using id3_reading::reading_of;

namespace {

struct Case {
    const char* rule;
    std::string bytes;
    std::string reading;
};

void expect_readings(const std::vector<Case>& cases) {
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(reading_of(dir, c.bytes), c.reading);
    }
}

// A tag header with its flags and size bytes as given: no footer is added.
std::string header(int version, char flags, const std::string& size_bytes) {
    return "ID3" + std::string{static_cast<char>(version), '\0', flags} + size_bytes;
}

// A v2.3 or v2.4 frame with its size bytes as given.
std::string raw_frame(const std::string& id, const std::string& size_bytes, const std::string& body, char format = 0) {
    return id + size_bytes + std::string{'\0', format} + body;
}

std::string latin1_text(const std::string& value) { return text_body(Encoding::latin1, {value}); }

// Two MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz: 417 bytes each) and
// nothing after them: the least audio the reader confirms.
std::string two_frames() {
    const std::string frame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    return frame + frame;
}

const std::string kVersion1Tail = id3v1_tag("Stary", "Dawny");

}  // namespace

// Which headers open a tag, and that only a file without one is read for
// its ID3v1 tag.
TEST(Id3v2TagRules, AHeaderOpensATagOnlyWithAReadableSizeAndVersion) {
    const std::string performer = frame(4, "TPE1", latin1_text("Nowy"));
    expect_readings({
        {"a size byte with its top bit set is no tag: the ID3v1 tag is read",
         header(4, 0, big_endian(static_cast<uint32_t>(performer.size() | 0x80), 4)) + performer +
             std::string(0x80, '\0') + silent_mp3() + kVersion1Tail,
         "Stary / Dawny"},
        {"a tag of size 0 is no tag: the ID3v1 tag after the audio is read",
         header(4, 0, syncsafe(0)) + silent_mp3() + kVersion1Tail, "Stary / Dawny"},
        {"a tag without either frame is still a tag: the ID3v1 tag is not read",
         tag(4, frame(4, "TALB", latin1_text("Album"))) + silent_mp3() + kVersion1Tail, "<none> / <none>"},
        {"a compressed v2.2 tag is a tag whose frames cannot be read",
         tag_with(2, '\x40', frame(2, "TP1", latin1_text("Dwa"))) + silent_mp3() + kVersion1Tail, "<none> / <none>"},
        // v2.3 has no footer: its flag 0x10 adds nothing, and two frames right
        // after the tag are audio.
        {"a footer flag in v2.3 adds no footer",
         header(3, '\x10', syncsafe(static_cast<uint32_t>(frame(3, "TPE1", latin1_text("Trzy")).size()))) +
             frame(3, "TPE1", latin1_text("Trzy")) + two_frames(),
         "Trzy / <none>"},
        {"a footer in v2.4 is ten bytes after the frames",
         tag_with(4, kFooter, frame(4, "TPE1", latin1_text("Cztery"))) + two_frames(), "Cztery / <none>"},
    });
}

// Frame sizes: plain in v2.3, syncsafe in v2.4, and in v2.4 plain where
// iTunes wrote them so: a size is read plainly where only that reading ends
// at a frame header.
TEST(Id3v2TagRules, FrameSizesAreReadInTheirVersionsForm) {
    const std::string image = std::string("\0image/png\0\x03\0", 14);
    const std::string performer = frame(4, "TPE1", latin1_text("Wykonawca"));
    // A performer frame whose text holds, 118 bytes in, what looks like a
    // frame header: where a 128-byte frame's size bytes read plainly (256)
    // would lead.
    const std::string lure =
        frame(4, "TPE1",
              latin1_text("Wykonawca") + std::string(1, '\0') + std::string(107, 'x') + "ZZZZ" + std::string(20, 'x'));
    const std::string long_title(199, 'b');
    const std::string itunes_title(33023, 'c');
    expect_readings({
        {"v2.3 sizes are plain (300 is 00 00 01 2C)",
         tag(3, frame(3, "COMM", std::string(300, 'k')) + frame(3, "TPE1", latin1_text("Trzy"))) + silent_mp3(),
         "Trzy / <none>"},
        {"v2.4 sizes are syncsafe (300 is 00 00 02 2C)",
         tag(4, frame(4, "APIC", image + std::string(286, 'x')) + performer) + silent_mp3(), "Wykonawca / <none>"},
        {"iTunes: a v2.4 size written plainly (300) where only that reading ends at a frame header",
         tag(4, raw_frame("APIC", big_endian(300, 4), image + std::string(286, 'x')) + performer) + silent_mp3(),
         "Wykonawca / <none>"},
        {"iTunes: a plain size with a top bit set (0x8100) in the last frame, padding after it",
         tag(4, performer + raw_frame("TIT2", big_endian(0x8100, 4), latin1_text(itunes_title)) + std::string(100, '\0')) +
             silent_mp3(),
         "Wykonawca / " + itunes_title},
        {"a syncsafe size that ends at a frame header is syncsafe, where the plain one would too",
         tag(4, raw_frame("APIC", syncsafe(128), image + std::string(114, 'x')) + lure) + silent_mp3(),
         "Wykonawca / <none>"},
        {"a syncsafe frame of 128 bytes or more ending exactly at the tag's end",
         tag(4, performer + frame(4, "TIT2", latin1_text(long_title))) + silent_mp3(), "Wykonawca / " + long_title},
    });
}

// The walk steps from frame to frame and ends at the first header that is
// no frame's, or at a frame the tag does not hold.
TEST(Id3v2TagRules, TheFrameWalkEndsAtTheFirstHeaderThatIsNoFrames) {
    const std::string performer = frame(4, "TPE1", latin1_text("Wykonawca"));
    const std::string title = frame(4, "TIT2", latin1_text("Tytul"));
    // A v2.4 tag of `body` as it stands, its size counting it all.
    const auto v24 = [](const std::string& body) { return tag(4, body) + silent_mp3(); };
    expect_readings({
        {"identifiers are A-Z and 0-9: Z and 9 included", v24(frame(4, "ZZ99", latin1_text("x")) + performer),
         "Wykonawca / <none>"},
        {"a lower-case identifier ends the walk", v24(frame(4, "Txxx", latin1_text("x")) + performer), "<none> / <none>"},
        {"a frame of size 0 ends the walk", v24(frame(4, "TXXX", "") + performer), "<none> / <none>"},
        {"a frame that is only its data length indicator ends the walk",
         v24(frame(4, "TPE1", syncsafe(4), '\x01') + title), "<none> / <none>"},
        {"a data length indicator and one byte are a frame",
         v24(frame(4, "TPE1", syncsafe(1) + std::string(1, '\0'), '\x01') + title), "<no value> / Tytul"},
        {"v2.3: a three-character identifier and a zero byte is v2.2's (as iTunes writes them)",
         tag(3, raw_frame(std::string("TP1\0", 4), big_endian(6, 4), latin1_text("Trzy!")) +
                    frame(3, "TIT2", latin1_text("Tytul"))) +
             silent_mp3(),
         "Trzy! / Tytul"},
        {"v2.4: a three-character identifier and a zero byte is no frame",
         v24(raw_frame(std::string("TP1\0", 4), syncsafe(6), latin1_text("Trzy!")) + title), "<none> / <none>"},
        {"a frame header that ends the tag, with none of its data, is no frame",
         v24(performer + "TIT2" + syncsafe(5) + std::string(2, '\0')), "Wykonawca / <none>"},
        {"a frame cut short by less than its header's length is read as far as it goes",
         header(4, 0, syncsafe(static_cast<uint32_t>(performer.size() + 17))) + performer + "TIT2" + syncsafe(15) +
             std::string(2, '\0') + latin1_text("Krotki") + silent_mp3(),
         "Wykonawca / Krotki"},
        // The frame says 30 bytes; the tag holds 10 of them, the file goes on with audio.
        {"a frame that claims more than the tag holds ends the walk, though the file goes on",
         header(4, 0, syncsafe(20)) + "TPE1" + syncsafe(30) + std::string(2, '\0') + latin1_text("Krotki...") +
             silent_mp3(),
         "<none> / <none>"},
        {"a frame too large to read that reaches past the tag ends the walk",
         header(4, 0, syncsafe(static_cast<uint32_t>(performer.size() + 60))) + performer + "TIT2" + syncsafe(100000) +
             std::string(2, '\0') + std::string(50, 'a') + silent_mp3(),
         "Wykonawca / <none>"},
        {"a frame too large to read, cut short by exactly its header's length, is refused",
         header(4, 0, syncsafe(70000)) + "TIT2" + syncsafe(70000) + std::string(2, '\0') +
             latin1_text(std::string(69989, 'a')) + silent_mp3(),
         "refused: ramka TIT2 jest większa niż 64 KiB"},
        {"the same in an unsynchronised v2.3 tag: the tag's bytes counted as they decode",
         tag_with(3, kUnsynchronised,
                  unsynchronised("TIT2" + big_endian(70000, 4) + std::string(2, '\0') +
                                 latin1_text(std::string(69989, '\xFF')))) +
             silent_mp3(),
         "refused: ramka TIT2 jest większa niż 64 KiB"},
        // 60,000 bytes of 0xFF are stored as 120,000 with their zero bytes:
        // the frame of 70,000 reaches past the tag as it decodes.
        {"in an unsynchronised tag the pairs' zero bytes are not counted as the tag's",
         tag_with(3, kUnsynchronised,
                  unsynchronised("TIT2" + big_endian(70000, 4) + std::string(2, '\0') +
                                 latin1_text(std::string(60000, '\xFF')))) +
             silent_mp3(),
         "<none> / <none>"},
        // The flag is set but the body starts with a frame: read as an
        // extended header, its size would claim far more than the tag holds.
        {"v2.3: an extended header that claims more than the tag holds is not skipped",
         tag_with(3, kExtendedHeader, frame(3, "TPE1", latin1_text("Trzy"))) + silent_mp3(), "Trzy / <none>"},
        {"v2.4: an extended header that claims more than the tag holds is not skipped",
         tag_with(4, kExtendedHeader, performer) + silent_mp3(), "Wykonawca / <none>"},
    });
}

// Where the whole tag is unsynchronised (v2.2, v2.3) the body is decoded as
// it is walked; in v2.4 each frame is, its size counting the stored bytes.
// Only a zero byte after 0xFF goes: a zero after that pair is text again.
TEST(Id3v2TagRules, UnsynchronisationTakesOnlyTheZeroAfterEach0xFF) {
    // "ÿ", a terminator, "B": stored with unsynchronisation as FF 00 00 42.
    const std::string value_and_next = latin1_text("\xFF") + std::string(1, '\0') + "B";
    expect_readings({
        {"v2.3, the whole tag",
         tag_with(3, kUnsynchronised, unsynchronised(frame(3, "TPE1", value_and_next))) + silent_mp3(), "ÿ / <none>"},
        {"v2.2, the whole tag",
         tag_with(2, kUnsynchronised, unsynchronised(frame(2, "TP1", value_and_next))) + silent_mp3(), "ÿ / <none>"},
        {"v2.4, one frame", tag(4, frame(4, "TPE1", unsynchronised(value_and_next), '\x02')) + silent_mp3(), "ÿ / <none>"},
        // v2.4's tag flag means every frame is unsynchronised; their sizes
        // count the stored bytes, so the body is not decoded whole.
        {"v2.4, the tag's flag",
         tag_with(4, kUnsynchronised,
                  frame(4, "TPE1", unsynchronised(latin1_text("\xFF\xFF"))) +
                      frame(4, "TIT2", unsynchronised(value_and_next))) +
             silent_mp3(),
         "ÿÿ / ÿ"},
    });
}

// What a frame's flags put before its text, in each version; and that a
// frame's data end where its size says.
TEST(Id3v2TagRules, AFramesFlagsSayWhatComesBeforeItsText) {
    const std::string text = latin1_text("Grupa");
    const std::string deflated = zlib_compressed(text);
    std::string broken = deflated;
    broken.back() = static_cast<char>(broken.back() ^ 0x55);  // its checksum
    expect_readings({
        {"v2.3: an encrypted frame is no text, a later one counts",
         tag(3, frame(3, "TPE1", latin1_text("Tajny"), '\x40') + frame(3, "TPE1", latin1_text("Jawny"))) + silent_mp3(),
         "Jawny / <none>"},
        {"v2.4: an encrypted frame is no text, a later one counts",
         tag(4, frame(4, "TPE1", latin1_text("Tajny"), '\x04') + frame(4, "TPE1", latin1_text("Jawny"))) + silent_mp3(),
         "Jawny / <none>"},
        {"v2.3: a group byte before the text", tag(3, frame(3, "TPE1", "\x07" + text, '\x20')) + silent_mp3(),
         "Grupa / <none>"},
        {"v2.3: compressed, the group byte after the inflated size",
         tag(3, frame(3, "TPE1", big_endian(static_cast<uint32_t>(text.size()), 4) + "\x07" + deflated, '\xA0')) +
             silent_mp3(),
         "Grupa / <none>"},
        {"v2.4: the group byte before the data length",
         tag(4, frame(4, "TPE1", "\x07" + syncsafe(static_cast<uint32_t>(text.size())) + deflated, '\x49')) + silent_mp3(),
         "Grupa / <none>"},
        {"a compressed stream cut short gives what it holds",
         tag(3, frame(3, "TPE1",
                      big_endian(static_cast<uint32_t>(text.size()), 4) + deflated.substr(0, deflated.size() - 4), '\x80')) +
             silent_mp3(),
         "Grupa / <none>"},
        // The performer inflates first, into the buffer the title then
        // inflates into: what the performer left there is not the title's.
        {"a value cut inside a character is not well-formed, whatever lies after it",
         tag(4, frame(4, "TPE1", syncsafe(7) + zlib_compressed("\x03Kto?\xC5\x82"), '\x09') +
                    frame(4, "TIT2", syncsafe(6) + zlib_compressed("\x03Kto?\xC5"), '\x09')) +
             silent_mp3(),
         "Kto?ł / "},
        {"a broken compressed stream gives no value",
         tag(3, frame(3, "TPE1", big_endian(static_cast<uint32_t>(text.size()), 4) + broken, '\x80')) + silent_mp3(),
         "<no value> / <none>"},
    });
}
