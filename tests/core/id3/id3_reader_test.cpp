// The ID3 reader over real MP3 files (tests/data/id3, made with lame) and over
// files that only pretend to be MP3 audio.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../data/id3/id3_tag_bytes.hpp"
#include "core/fs/fs_error.hpp"
#include "core/id3/id3_reader.hpp"
#include "fake_volume.hpp"
#include "handed_over_volume.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

#include <zlib.h>

namespace fs = std::filesystem;
using renamer::Id3Error;
using Values = std::vector<std::string>;

namespace {

// The file at `path` read as a run reads it: through its directory, by one
// reader that is kept from file to file, so that every test also checks that
// nothing of one file stays behind for the next.
renamer::Id3Tags read_tags_of(const std::string& path) {
    static renamer::Id3Reader reader;
    const std::size_t slash = path.rfind('/');
    return reader.read(renamer::Directory(path.substr(0, slash), renamer::open_descriptor_volume),
                       path.substr(slash + 1));
}

// A frame's values in UTF-8, or "<none>" when the tag has no such frame.
Values utf8_of(const renamer::Id3Tags::FirstValue* frame) {
    if (frame == nullptr) return {"<none>"};
    if (!*frame) return {};
    std::string bytes;
    return {(*frame)->toUTF8String(bytes)};
}
Values performer_of(const renamer::Id3Tags& tags) { return utf8_of(tags.performer()); }
Values title_of(const renamer::Id3Tags& tags) { return utf8_of(tags.title()); }

// The refusal's text, or a note that there was none.
std::string refusal_of(const std::string& path) {
    try {
        read_tags_of(path);
    } catch (const Id3Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other failure: ") + e.what();
    }
    return "accepted";
}

}  // namespace

struct FixtureCase {
    const char* file;
    Values performer;
    Values title;
};

class Id3FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Id3FixtureTest, DecodesThePerformerAndTitleFrames) {
    const FixtureCase& c = GetParam();
    const renamer::Id3Tags tags = read_tags_of(id3_fixture(c.file));
    EXPECT_EQ(performer_of(tags), c.performer);
    EXPECT_EQ(title_of(tags), c.title);
}

// The same bytes served from memory, by the fake volume, as the fuzz target
// serves its inputs: the ID3v1 tag at the end is found there too.
TEST_P(Id3FixtureTest, DecodesTheSameFramesFromBytesInMemory) {
    const FixtureCase& c = GetParam();
    static renamer::Id3Reader reader;
    auto volume = std::make_unique<FakeVolume>(every_volume_kind().front());
    volume->add_file(c.file, file_bytes(id3_fixture(c.file)));
    const renamer::Directory directory("/pamięć", handing_over(std::move(volume)));
    const renamer::Id3Tags tags = reader.read(directory, c.file);
    EXPECT_EQ(performer_of(tags), c.performer);
    EXPECT_EQ(title_of(tags), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    RealMp3Files, Id3FixtureTest,
    ::testing::Values(FixtureCase{"v23_utf16.mp3", {"Zespół Testowy"}, {"Zielona łąka"}},
                      // Of a two-valued frame only the first value is read: the mode takes no other.
                      FixtureCase{"v24_utf8_two_values.mp3", {"Grupa Żółta Testowa"}, {"Wieczór"}},
                      // TP1 and TT2 of v2.2 are read as TPE1 and TIT2.
                      FixtureCase{"v22_latin1.mp3", {"Trio: Test/Próba"}, {"Razem"}},
                      FixtureCase{"v23_utf16_big_endian_bom.mp3", {"Zespół Weiß Testowy"}, {"Wieczór"}},
                      FixtureCase{"v24_utf16be.mp3", {"Żółw"}, {"Nuta 𝄞"}},
                      FixtureCase{"id3v1_only.mp3", {"Kto?"}, {"Gdzie?"}},
                      // Present without a value: an empty list, not the fallback.
                      FixtureCase{"empty_performer_frame.mp3", {}, {"Cisza"}},
                      FixtureCase{"no_tag.mp3", {"<none>"}, {"<none>"}},
                      // The extended header of v2.3 counts the bytes after its size field.
                      FixtureCase{"v23_extended_header.mp3", {"Rozszerzony"}, {"Olé ©"}},
                      FixtureCase{"v23_extended_header_crc_unsynchronised.mp3", {"Suma kontrolna"}, {"ÿÿ"}},
                      FixtureCase{"v23_tag_unsynchronised.mp3", {"Grün ÿà"}, {"ÿ"}},
                      // A footer and an extended header take nothing off the frames.
                      FixtureCase{"v24_footer_short_last_frame.mp3", {"Stopka"}, {"X"}},
                      FixtureCase{"v24_extended_header_short_last_frame.mp3", {"Nagłówek"}, {"Y"}},
                      FixtureCase{"v24_frame_unsynchronised_data_length.mp3", {"Żółty"}, {"ÿÿété"}},
                      FixtureCase{"v23_compressed.mp3", {"Spakowany"}, {"Skompresowany"}},
                      FixtureCase{"v24_compressed.mp3", {"Spakowany"}, {"Ściśnięty"}},
                      FixtureCase{"v24_other_frames_first.mp3", {"Po obrazku"}, {"Na końcu"}},
                      FixtureCase{"v24_two_performer_frames.mp3", {"Pierwszy"}, {"Dwa razy"}},
                      FixtureCase{"v23_junk_before_audio.mp3", {"Za szumem"}, {"Szum"}},
                      FixtureCase{"v23_utf16_both_byte_orders.mp3", {"Mały"}, {"Duży"}},
                      FixtureCase{"v24_empty_first_value.mp3", {""}, {"Pusty przed"}}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

namespace {

// `count` frames of `length` bytes, each `header` and filler after it.
std::string repeated_frame(const std::string& header, size_t length, int count) {
    std::string frame = header + std::string(length - header.size(), '\x55');
    std::string frames;
    for (int i = 0; i < count; ++i) frames += frame;
    return frames;
}

// `tag` with its revision byte set to `revision`.
std::string revised(std::string tag, char revision) {
    tag[4] = revision;
    return tag;
}

}  // namespace

TEST(Id3Reader, ReadsTagsWrittenOnTheSpot) {
    const TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        Values performer;
        Values title;
    };
    using id3_bytes::Encoding;
    const std::vector<Case> cases = {
        {"title only", id3_bytes::utf8_tag({{"TIT2", {"Cisza"}}}) + silent_mp3(), {"<none>"}, {"Cisza"}},
        {"performer only", id3_bytes::utf8_tag({{"TPE1", {"Zespół"}}}) + silent_mp3(), {"Zespół"}, {"<none>"}},
        {"tag without frames", id3_bytes::utf8_tag({{"TALB", {"Album"}}}) + silent_mp3(), {"<none>"}, {"<none>"}},
        {"UTF-16 little-endian BOM in v2.4",
         id3_bytes::tag(4, id3_bytes::frame(4, "TPE1",
                                            id3_bytes::text_body(Encoding::utf16_bom,
                                                                 {"\xFF\xFE" + id3_bytes::utf16le(u"Łódź")}))) +
             silent_mp3(),
         {"Łódź"},
         {"<none>"}},
        {"white space kept as stored",
         id3_bytes::utf8_tag({{"TPE1", {"  a\tb  "}}}) + silent_mp3(),
         {"  a\tb  "},
         {"<none>"}},
        // An ID3v2 tag wins over an ID3v1 tag at the end of the same file.
        {"both tags",
         id3_bytes::utf8_tag({{"TPE1", {"Nowy"}}}) + silent_mp3() + id3_bytes::id3v1_tag("Stary", "Tytul"),
         {"Nowy"},
         {"<none>"}},
        {"ID3v1 with an empty title", silent_mp3() + id3_bytes::id3v1_tag("Kto?", ""), {"Kto?"}, {"<none>"}},
        // Larger than the first read: the rest of the tag is read after it.
        {"tag larger than the first read",
         id3_bytes::utf8_tag({{"TALB", {std::string(20000, 'a')}}, {"TPE1", {"Daleko"}}}) + silent_mp3(),
         {"Daleko"},
         {"<none>"}},
        // v2.4 unsynchronisation of one frame: the zero byte after 0xFF goes.
        {"unsynchronised v2.4 frame",
         id3_bytes::tag(4, id3_bytes::frame(4, "TPE1", std::string("\0A\xFF\0B", 5), '\x02')) + silent_mp3(),
         {"A\u00FFB"},
         {"<none>"}},
        // Stepped over in an unsynchronised tag: its 0xFF 0x00 pairs cross
        // the reads' pieces, and the frames after it start where it ends.
        {"unsynchronised v2.3 tag with a large frame of 0xFF first",
         id3_bytes::tag_with(3, id3_bytes::kUnsynchronised,
                             id3_bytes::unsynchronised(
                                 id3_bytes::frame(3, "TALB", std::string(1, '\0') + std::string(40001, '\xFF')) +
                                 id3_bytes::frame(3, "TPE1", std::string("\0Za\xFF", 4)) +
                                 id3_bytes::frame(3, "TIT2", std::string("\0Po", 3)))) +
             silent_mp3(),
         {"Za\u00FF"},
         {"Po"}},
        // A revision byte of 0xFF makes no tag: the file is read as one without.
        {"tag with revision 0xFF",
         revised(id3_bytes::utf8_tag({{"TPE1", {"A"}}}), '\xFF') + silent_mp3(),
         {"<none>"},
         {"<none>"}},
        {"tag with revision 0xFE", revised(id3_bytes::utf8_tag({{"TPE1", {"A"}}}), '\xFE') + silent_mp3(), {"A"}, {"<none>"}},
        // An encrypted frame is no text frame: a later one with the same name counts.
        {"encrypted frame before a plain one",
         id3_bytes::tag(3, id3_bytes::frame(3, "TPE1", std::string("\0Tajny", 6), '\x40') +
                               id3_bytes::frame(3, "TPE1", std::string("\0Jawny", 6))) +
             silent_mp3(),
         {"Jawny"},
         {"<none>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const renamer::Id3Tags tags = read_tags_of(dir.add_file("case.mp3", c.bytes));
        EXPECT_EQ(performer_of(tags), c.performer);
        EXPECT_EQ(title_of(tags), c.title);
    }
}

TEST(Id3Reader, RefusesFilesWithoutMpegAudio) {
    const TempDir dir;
    static const char png_head[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
    const std::string png(png_head, sizeof png_head - 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"empty file", "", "plik jest pusty: '"},
        {"text", "To nie jest piosenka.\n", "plik nie zawiera dźwięku MPEG: '"},
        {"PNG image", png + std::string(2000, '\x42'), "plik nie zawiera dźwięku MPEG: '"},
        {"tag with text after it", id3_bytes::utf8_tag({{"TPE1", {"A"}}, {"TIT2", {"B"}}}) + "tekst\n",
         "plik nie zawiera dźwięku MPEG: '"},
        {"tag longer than the file", id3_bytes::utf8_tag({{"TPE1", {"A"}}}).substr(0, 15),
         "plik nie zawiera dźwięku MPEG: '"},
        // A lone frame header with nothing after it to confirm it.
        {"one stray frame header", std::string("abc") + silent_mp3().substr(0, 4) + std::string(500, 'x'),
         "plik nie zawiera dźwięku MPEG: '"},
        // Layer I headers with 0xFF as their second byte, which TagLib takes for no sync.
        {"frames whose second sync byte is 0xFF",
         id3_bytes::utf8_tag({{"TPE1", {"A"}}}) + repeated_frame("\xFF\xFF\x90\x00", 313, 4),
         "plik nie zawiera dźwięku MPEG: '"},
        // AAC (ADTS) frames of 200 bytes, which TagLib 2 alone would take for MPEG audio.
        {"AAC frames after the tag",
         id3_bytes::utf8_tag({{"TPE1", {"A"}}}) + repeated_frame(std::string("\xFF\xF1\x50\x80\x19\x00", 6), 200, 6),
         "plik nie zawiera dźwięku MPEG: '"},
        // Audio only after more than the bounded search past the start.
        {"audio far behind junk", std::string(300 * 1024, 'j') + silent_mp3(), "plik nie zawiera dźwięku MPEG: '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.add_file("Piosenka.mp3", c.bytes);
        EXPECT_EQ(refusal_of(path), c.refusal + path + "'");
    }
}

TEST(Id3Reader, FindsAudioBehindJunkWithinTheSearch) {
    const TempDir dir;
    const std::string path =
        dir.add_file("a.mp3", id3_bytes::utf8_tag({{"TPE1", {"A"}}}) + std::string(100 * 1024, '\0') + silent_mp3());
    EXPECT_EQ(performer_of(read_tags_of(path)), Values{"A"});
}

TEST(Id3Reader, RefusesEntriesThatAreNotRegularFiles) {
    const TempDir dir;
    fs::create_directory(dir.path_of("Album.mp3"));
    // Opened without blocking; a reader that read the FIFO would wait here.
    ASSERT_EQ(mkfifo(dir.path_of("Rura.mp3").c_str(), 0644), 0);
    fs::create_symlink(dir.path_of("Rura.mp3"), dir.path_of("Do rury.mp3"));

    for (const char* name : {"Album.mp3", "Rura.mp3", "Do rury.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path_of(name);
        EXPECT_EQ(refusal_of(path), "nie jest zwykłym plikiem: '" + path + "'");
    }
}

TEST(Id3Reader, FollowsALinkToAnMp3File) {
    const TempDir dir;
    fs::create_symlink(id3_fixture("v23_utf16.mp3"), dir.path_of("link.mp3"));
    EXPECT_EQ(performer_of(read_tags_of(dir.path_of("link.mp3"))), Values{"Zespół Testowy"});
}

TEST(Id3Reader, ReportsAMissingEntryWithTheSystemTextAndPath) {
    const TempDir dir;
    const std::string path = dir.path_of("zniknął.mp3");
    try {
        read_tags_of(path);
        FAIL() << "accepted a missing file";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
    }
}

TEST(Id3Reader, ReportsAnUnreadableFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const TempDir dir;
    const std::string path = dir.add_file("tajne.mp3", silent_mp3());
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    try {
        read_tags_of(path);
        FAIL() << "read a file without read permission";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), EACCES);
        EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
    }
}

TEST(Id3Reader, ReportsTheIdentityOfTheFileRead) {
    const TempDir dir;
    const std::string path = dir.add_file("a.mp3", id3_bytes::utf8_tag({{"TPE1", {"A"}}}) + silent_mp3());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const renamer::FileIdentity identity = read_tags_of(path).identity();
    EXPECT_EQ(identity, renamer::identity_of(info));
    EXPECT_EQ(identity.inode, info.st_ino);
    EXPECT_EQ(identity.size, info.st_size);
    // Another file, or the same file changed, is not the one read.
    const std::string other = dir.add_file("b.mp3", id3_bytes::utf8_tag({{"TPE1", {"A"}}}) + silent_mp3());
    EXPECT_FALSE(read_tags_of(other).identity() == identity);
    ASSERT_EQ(truncate(path.c_str(), info.st_size - 1), 0);
    EXPECT_FALSE(read_tags_of(path).identity() == identity);
}

// A 300 MB file of nothing but holes: refused after a bounded search. If the
// reader read it whole this would still pass, but only slowly; what it proves
// is that a large non-audio file is refused, not accepted or left hanging.
TEST(Id3Reader, RefusesALargeFileWithoutAudio) {
    const TempDir dir;
    const std::string path = dir.add_file("duzy.mp3", "");
    ASSERT_EQ(truncate(path.c_str(), 300LL * 1024 * 1024), 0);
    EXPECT_EQ(refusal_of(path), "plik nie zawiera dźwięku MPEG: '" + path + "'");
}

TEST(Id3Reader, LeavesContentAndModificationTimeAsTheyWere) {
    const TempDir dir;
    const std::vector<std::string> contents = {file_bytes(id3_fixture("v23_utf16.mp3")),
                                               file_bytes(id3_fixture("id3v1_only.mp3")),
                                               file_bytes(id3_fixture("no_tag.mp3")), "nie dźwięk"};
    for (const std::string& content : contents) {
        const std::string path = dir.add_file("plik.mp3", content);
        const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);
        try {
            read_tags_of(path);
        } catch (const Id3Error&) {
        }
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(info.st_mtim.tv_nsec, 0);
        EXPECT_EQ(file_bytes(path), content);
    }
}

// Damaged tags: every byte of a few small tags set in turn to values that
// break sizes, flags and encodings. Each file is read or refused, never more.
TEST(Id3Reader, ReadsOrRefusesDamagedTags) {
    const TempDir dir;
    for (const char* name :
         {"v22_latin1.mp3", "v23_utf16_big_endian_bom.mp3", "v24_utf16be.mp3", "empty_performer_frame.mp3"}) {
        const std::string original = file_bytes(id3_fixture(name));
        const size_t tag_end = original.size() - silent_mp3().size();
        for (size_t i = 0; i < tag_end; ++i) {
            for (const char value : {'\x00', '\x7F', '\xFF'}) {
                std::string damaged = original;
                damaged[i] = value;
                const std::string path = dir.add_file("damaged.mp3", damaged);
                SCOPED_TRACE(std::string(name) + " byte " + std::to_string(i));
                try {
                    read_tags_of(path);
                } catch (const Id3Error&) {
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "unexpected failure: " << e.what();
                }
            }
        }
    }
}

namespace {

using id3_bytes::Encoding;

// `text` in `encoding`, a byte order mark first where the encoding has one
// (little-endian, so that the mark decides the order).
std::string encoded(Encoding encoding, const std::u16string& text) {
    switch (encoding) {
    case Encoding::utf16_bom:
        return "\xFF\xFE" + id3_bytes::utf16le(text);
    case Encoding::utf16be:
        return id3_bytes::utf16be(text);
    case Encoding::latin1:
        return std::string(text.begin(), text.end());  // the tests' text is all Latin-1
    case Encoding::utf8: {
        std::string bytes;
        return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(bytes);
    }
    }
    return {};
}

const char* name_of(Encoding encoding) {
    switch (encoding) {
    case Encoding::latin1:
        return "ISO-8859-1";
    case Encoding::utf16_bom:
        return "UTF-16 with BOM";
    case Encoding::utf16be:
        return "UTF-16BE";
    case Encoding::utf8:
        return "UTF-8";
    }
    return "?";
}

// A file whose tag of `version` holds one performer frame of `body`.
std::string performer_file(int version, const std::string& body) {
    return id3_bytes::tag(version, id3_bytes::frame(version, version == 2 ? "TP1" : "TPE1", body)) + silent_mp3();
}

}  // namespace

// The values as the tag holds them, in each encoding and tag version: an
// empty value stays a value, and only the first value is read.
TEST(Id3Reader, ReadsTheFirstValueAsTheTagHoldsIt) {
    const TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::u16string> values;  // joined by the encoding's terminator
        Values expected;
    };
    const std::vector<Case> cases = {
        {"one terminator alone: one empty value", {u"", u""}, {""}},
        {"an empty value before another", {u"", u"Bee"}, {""}},
        {"a terminator at the end closes the value", {u"A", u""}, {"A"}},
        {"two values: the first", {u"Ñandú", u"Bee"}, {"Ñandú"}},
        {"no terminator", {u"Ñandú"}, {"Ñandú"}},
    };
    for (const int version : {2, 3, 4}) {
        for (const Encoding encoding : {Encoding::latin1, Encoding::utf16_bom, Encoding::utf16be, Encoding::utf8}) {
            // UTF-8 appeared with v2.4.
            if (encoding == Encoding::utf8 && version != 4) continue;
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + name_of(encoding) + ", v2." + std::to_string(version));
                std::vector<std::string> stored;
                for (const std::u16string& value : c.values) {
                    // An empty UTF-16 value is stored without a mark.
                    stored.push_back(value.empty() ? std::string() : encoded(encoding, value));
                }
                const std::string body = id3_bytes::text_body(encoding, stored);
                const renamer::Id3Tags tags = read_tags_of(dir.add_file("a.mp3", performer_file(version, body)));
                EXPECT_EQ(performer_of(tags), c.expected);
            }
        }
    }
}

TEST(Id3Reader, TellsAFrameWithoutAnyValueFromAnEmptyValue) {
    const TempDir dir;
    struct Case {
        const char* what;
        std::string body;
        Values expected;
    };
    const std::vector<Case> cases = {
        {"encoding byte alone", std::string(1, '\0'), {}},
        {"Latin-1 terminator alone", std::string(2, '\0'), {""}},
        {"UTF-16 terminator alone", std::string("\x01\0\0", 3), {""}},
        {"UTF-16 byte order mark alone", std::string("\x01\xFF\xFE", 3), {""}},
        {"UTF-16 without a byte order mark", std::string("\x01\0A", 3), {""}},
        {"UTF-16 with a lone last byte", std::string("\x02\0A\0", 4), {"A"}},
        {"UTF-16 value with its own big-endian mark", std::string("\x01\xFE\xFF\0A", 5), {"A"}},
        // Text that is not well-formed reads as empty, never as a broken name.
        {"UTF-16 lone surrogate", std::string("\x02\0A\xD8\x00", 5), {""}},
        {"UTF-8 broken sequence", std::string("\x03\xC5 x", 4), {""}},
        {"UTF-8 encoded surrogate",
         std::string("\x03"
                     "A\xED\xA0\x80",
                     5),
         {""}},
        {"encoding 4: UTF-16 little-endian",
         std::string("\x04"
                     "A\0\0\0B\0",
                     7),
         {"A"}},
        {"encodings past 4: big-endian, ended by one zero byte", std::string("\x05\x01\x41\0B", 5), {"Ł"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(performer_of(read_tags_of(dir.add_file("a.mp3", performer_file(4, c.body)))), c.expected);
    }
}

namespace {

// A compressed frame of `version` whose fields are `fields`, saying they are
// `declared_size` bytes once inflated.
std::string compressed_frame(int version, const std::string& id, const std::string& fields, uint32_t declared_size) {
    const std::string size = version == 4 ? id3_bytes::syncsafe(declared_size) : id3_bytes::big_endian(declared_size, 4);
    // v2.4 gives the inflated size in a data length indicator.
    return id3_bytes::frame(version, id, size + id3_bytes::zlib_compressed(fields), version == 4 ? '\x09' : '\x80');
}

}  // namespace

TEST(Id3Reader, ReadsACompressedFrame) {
    const TempDir dir;
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        const std::string fields = std::string(1, '\0') + "Skompresowany";
        const std::string file = id3_bytes::tag(version, compressed_frame(version, "TIT2", fields, 14)) + silent_mp3();
        EXPECT_EQ(title_of(read_tags_of(dir.add_file("a.mp3", file))), Values{"Skompresowany"});
    }
}

// A frame that inflates to megabytes, or says it does, is refused before
// more than the bound is inflated; a frame that does not inflate at all holds
// no value.
TEST(Id3Reader, RefusesACompressedFrameLargerThanTheBound) {
    const TempDir dir;
    const std::string huge = std::string(1, '\0') + std::string(8 * 1024 * 1024, 'A');
    struct Case {
        const char* what;
        int version;
        std::string frame;
        std::string refusal;  // empty: read, with `title`
        Values title;
    };
    const std::vector<Case> cases = {
        {"v2.3, stream larger than declared",
         3,
         compressed_frame(3, "TIT2", huge, 14),
         "ramka TIT2 jest po rozpakowaniu większa niż 64 KiB: '",
         {}},
        {"v2.4, stream larger than declared",
         4,
         compressed_frame(4, "TPE1", huge, 14),
         "ramka TPE1 jest po rozpakowaniu większa niż 64 KiB: '",
         {}},
        {"declared larger than the bound",
         4,
         compressed_frame(4, "TIT2", std::string("\0A", 2), 65537),
         "ramka TIT2 jest po rozpakowaniu większa niż 64 KiB: '",
         {}},
        {"exactly the bound",
         4,
         compressed_frame(4, "TIT2", std::string(1, '\0') + std::string(65535, 'B'), 65536),
         "",
         {std::string(65535, 'B')}},
        {"no zlib stream", 3, id3_bytes::frame(3, "TIT2", std::string("\0\0\0\x05\0Nope", 9), '\x80'), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.add_file("a.mp3", id3_bytes::tag(c.version, c.frame) + silent_mp3());
        if (c.refusal.empty()) {
            EXPECT_EQ(title_of(read_tags_of(path)), c.title);
        } else {
            EXPECT_EQ(refusal_of(path), c.refusal + path + "'");
        }
    }
}

// Every performer and title frame is bounded as it is stored, whatever its
// encoding or the tag around it; other frames of any size are stepped over.
TEST(Id3Reader, RefusesAPerformerOrTitleFrameLargerThanTheBound) {
    const TempDir dir;
    const std::string bound_text(65535, 'T');  // with its encoding byte: 64 KiB
    const std::string over_text(65536, 'T');   // one byte more
    const std::string image = std::string(1, '\0') + "image/png" + std::string(2, '\0') + std::string(1 << 20, '\x42');
    struct Case {
        const char* what;
        std::string tag;
        std::string refusal;  // empty: read, with `title`
        Values title;
    };
    const std::vector<Case> cases = {
        {"v2.4 title of exactly the bound",
         id3_bytes::tag(4, id3_bytes::frame(4, "TIT2", "\3" + bound_text)),
         "",
         {bound_text}},
        {"v2.4 title one byte over",
         id3_bytes::tag(4, id3_bytes::frame(4, "TIT2", "\3" + over_text)),
         "ramka TIT2 jest większa niż 64 KiB: '",
         {}},
        {"v2.3 performer over the bound",
         id3_bytes::tag(3, id3_bytes::frame(3, "TPE1", std::string(1, '\0') + over_text) +
                               id3_bytes::frame(3, "TIT2", std::string("\0A", 2))),
         "ramka TPE1 jest większa niż 64 KiB: '",
         {}},
        {"v2.2 title over the bound",
         id3_bytes::tag(2, id3_bytes::frame(2, "TT2", std::string(1, '\0') + over_text)),
         "ramka TIT2 jest większa niż 64 KiB: '",
         {}},
        {"over the bound in an unsynchronised v2.3 tag",
         id3_bytes::tag_with(3, id3_bytes::kUnsynchronised,
                             id3_bytes::unsynchronised(
                                 id3_bytes::frame(3, "TIT2", std::string(1, '\0') + std::string(70000, '\xFF')))),
         "ramka TIT2 jest większa niż 64 KiB: '",
         {}},
        // A megabyte image before the title is not read, only stepped over.
        {"a large image first",
         id3_bytes::tag(4, id3_bytes::frame(4, "APIC", image) + id3_bytes::frame(4, "TIT2", "\3Po")),
         "",
         {"Po"}},
        // A second title frame is never read, however large.
        {"a large second title",
         id3_bytes::tag(4, id3_bytes::frame(4, "TIT2", "\3Raz") + id3_bytes::frame(4, "TIT2", "\3" + over_text)),
         "",
         {"Raz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.add_file("a.mp3", c.tag + silent_mp3());
        if (c.refusal.empty()) {
            EXPECT_EQ(title_of(read_tags_of(path)), c.title);
        } else {
            EXPECT_EQ(refusal_of(path), c.refusal + path + "'");
        }
    }
}

// A header that declares far more than the file holds: the reader reads what
// there is, in bounded pieces, and finds no audio after the declared end.
TEST(Id3Reader, RefusesATagThatClaimsMoreThanTheFileHolds) {
    const TempDir dir;
    std::string tag = id3_bytes::tag(4, id3_bytes::frame(4, "TIT2", "\3Tytul")) + silent_mp3();
    const std::string huge = id3_bytes::syncsafe(256u * 1024 * 1024 - 1);
    tag.replace(6, 4, huge);
    const std::string path = dir.add_file("a.mp3", tag);
    EXPECT_EQ(refusal_of(path), "plik nie zawiera dźwięku MPEG: '" + path + "'");
}

namespace {

// A sparse file: `head` at its start, `tail` at `tail_at`, zeros between.
std::string sparse_file(const TempDir& dir, const std::string& name, const std::string& head, off_t tail_at,
                        const std::string& tail) {
    const std::string path = dir.add_file(name, head);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), tail_at), static_cast<ssize_t>(tail.size()));
    close(fd);
    return path;
}

// Runs `read` in a child whose address space may grow by `spare` bytes at
// most: a reader that held what a tag declares fails to allocate, and the
// child fails. The child's answer is its exit status.
void expect_read_within(std::size_t spare, const std::function<bool()>& read) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address space of a sanitised process cannot be bounded";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto bounded_read = [&] {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlimit limit{pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + spare, RLIM_INFINITY};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        bool read_as_expected = false;
        try {
            read_as_expected = read();
        } catch (...) {
        }
        std::_Exit(read_as_expected ? 0 : 1);
    };
    EXPECT_EXIT(bounded_read(), ::testing::ExitedWithCode(0), "");
}

// A v2.3 tag flagged unsynchronised of `body_size` declared bytes, whose
// first frame is `id` declaring `frame_size` bytes.
std::string unsynchronised_tag_head(uint32_t body_size, const std::string& id, uint32_t frame_size) {
    return "ID3" + std::string{'\3', '\0', id3_bytes::kUnsynchronised} + id3_bytes::syncsafe(body_size) + id +
           id3_bytes::big_endian(frame_size, 4) + std::string(2, '\0');
}

constexpr uint32_t kDeclared = 96u * 1024 * 1024;
constexpr std::size_t kSpare = 40u * 1024 * 1024;

}  // namespace

// An unsynchronised tag must be decoded to find where its frames start, but
// what the frames walk steps over is counted through, not kept: a tag that
// declares 96 MiB is read in a few hundred KiB, as a plain one is.
TEST(Id3Reader, ReadsAnUnsynchronisedTagOfAnyDeclaredSizeInBoundedMemory) {
    const TempDir dir;
    // A frame of nearly all of it stepped over, the performer and title after it.
    const std::string frames =
        id3_bytes::frame(3, "TPE1", std::string("\0Daleko", 7)) + id3_bytes::frame(3, "TIT2", std::string("\0Po", 3));
    const uint32_t skipped = kDeclared - 10 - static_cast<uint32_t>(frames.size());
    const std::string stepped_over = sparse_file(dir, "stepped.mp3", unsynchronised_tag_head(kDeclared, "PRIV", skipped),
                                                 10 + 10 + skipped, frames + silent_mp3());
    expect_read_within(kSpare, [&] {
        const renamer::Id3Tags tags = read_tags_of(stepped_over);
        return performer_of(tags) == Values{"Daleko"} && title_of(tags) == Values{"Po"};
    });
    // The shape: a performer frame that declares nearly the whole
    // tag, in a file of that size that holds almost nothing.
    const std::string whole = sparse_file(dir, "whole.mp3", unsynchronised_tag_head(kDeclared, "TPE1", kDeclared - 10),
                                          10 + kDeclared, silent_mp3());
    expect_read_within(kSpare,
                       [&] { return refusal_of(whole) == "ramka TPE1 jest większa niż 64 KiB: '" + whole + "'"; });
}

// What a name leads to is known before it is opened for reading: a link to a
// FIFO (or a device) is refused without the FIFO being opened at all.
TEST(Id3Reader, RefusesALinkToAFifoWithoutOpeningIt) {
    const TempDir dir;
    ASSERT_EQ(mkfifo(dir.path_of("rura").c_str(), 0644), 0);
    fs::create_symlink(dir.path_of("rura"), dir.path_of("Do rury.mp3"));
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path_of("rura").c_str(), IN_OPEN), 0);
    const std::string path = dir.path_of("Do rury.mp3");
    EXPECT_EQ(refusal_of(path), "nie jest zwykłym plikiem: '" + path + "'");
    alignas(inotify_event) char events[256];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);
    // The same link to a regular file is read: the link is followed.
    fs::remove(dir.path_of("rura"));
    dir.add_file("rura", id3_bytes::utf8_tag({{"TIT2", {"Przez link"}}}) + silent_mp3());
    EXPECT_EQ(title_of(read_tags_of(path)), Values{"Przez link"});
}
