// The ID3 reader over real MP3 files (tests/data/id3, made with lame) and over
// files that only pretend to be MP3 audio.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../data/id3/id3_tag_bytes.hpp"
#include "core/fs_error.hpp"
#include "core/id3_reader.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using renamer::Id3Error;
using renamer::read_id3_tags;
using Values = std::vector<std::string>;

namespace {

// A frame's values in UTF-8, or "<none>" when the tag has no such frame.
Values utf8_of(const renamer::Id3Tags::Values* values) {
    if (values == nullptr) return {"<none>"};
    Values utf8;
    for (const icu::UnicodeString& value : *values) {
        std::string bytes;
        utf8.push_back(value.toUTF8String(bytes));
    }
    return utf8;
}
Values performer_of(const renamer::Id3Tags& tags) { return utf8_of(tags.performer()); }
Values title_of(const renamer::Id3Tags& tags) { return utf8_of(tags.title()); }

// The refusal's text, or a note that there was none.
std::string refusal_of(const std::string& path) {
    try {
        read_id3_tags(path);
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
    const renamer::Id3Tags tags = read_id3_tags(id3_fixture(c.file));
    EXPECT_EQ(performer_of(tags), c.performer);
    EXPECT_EQ(title_of(tags), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    RealMp3Files, Id3FixtureTest,
    ::testing::Values(
        FixtureCase{"v23_utf16.mp3", {"Zespół Testowy"}, {"Zielona łąka"}},
        // Both values of a two-valued frame come back in stored order; the
        // mode takes the first.
        FixtureCase{"v24_utf8_two_values.mp3", {"Grupa Żółta Testowa", "Gość Specjalny"}, {"Wieczór", "Wersja druga"}},
        // TP1 and TT2 of v2.2 are read as TPE1 and TIT2.
        FixtureCase{"v22_latin1.mp3", {"Trio: Test/Próba"}, {"Razem"}},
        FixtureCase{"v23_utf16_big_endian_bom.mp3", {"Zespół Weiß Testowy"}, {"Wieczór"}},
        FixtureCase{"v24_utf16be.mp3", {"Żółw"}, {"Nuta 𝄞"}},
        FixtureCase{"id3v1_only.mp3", {"Kto?"}, {"Gdzie?"}},
        // Present without a value: an empty list, not the fallback.
        FixtureCase{"empty_performer_frame.mp3", {}, {"Cisza"}},
        FixtureCase{"no_tag.mp3", {"<none>"}, {"<none>"}}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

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
         id3_bytes::tag(4, id3_bytes::frame(4, "TPE1", id3_bytes::text_body(Encoding::utf16_bom,
                                                                           {"\xFF\xFE" + id3_bytes::utf16le(u"Łódź")}))) +
             silent_mp3(),
         {"Łódź"},
         {"<none>"}},
        {"white space kept as stored", id3_bytes::utf8_tag({{"TPE1", {"  a\tb  "}}}) + silent_mp3(), {"  a\tb  "}, {"<none>"}},
        // An ID3v2 tag wins over an ID3v1 tag at the end of the same file.
        {"both tags", id3_bytes::utf8_tag({{"TPE1", {"Nowy"}}}) + silent_mp3() + id3_bytes::id3v1_tag("Stary", "Tytul"),
         {"Nowy"}, {"<none>"}},
        {"ID3v1 with an empty title", silent_mp3() + id3_bytes::id3v1_tag("Kto?", ""), {"Kto?"}, {"<none>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const renamer::Id3Tags tags = read_id3_tags(dir.add_file("case.mp3", c.bytes));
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
        {"tag longer than the file", id3_bytes::utf8_tag({{"TPE1", {"A"}}}).substr(0, 15), "plik nie zawiera dźwięku MPEG: '"},
        // A lone frame header with nothing after it to confirm it.
        {"one stray frame header", std::string("abc") + silent_mp3().substr(0, 4) + std::string(500, 'x'),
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
    EXPECT_EQ(performer_of(read_id3_tags(path)), Values{"A"});
}

TEST(Id3Reader, RefusesEntriesThatAreNotRegularFilesWithoutOpeningThem) {
    const TempDir dir;
    fs::create_directory(dir.path_of("Album.mp3"));
    // A plain open of a FIFO for reading waits for a writer, so a reader that
    // opened it would hang here.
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
    EXPECT_EQ(performer_of(read_id3_tags(dir.path_of("link.mp3"))), Values{"Zespół Testowy"});
}

TEST(Id3Reader, ReportsAMissingEntryWithTheSystemTextAndPath) {
    const TempDir dir;
    const std::string path = dir.path_of("zniknął.mp3");
    try {
        read_id3_tags(path);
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
        read_id3_tags(path);
        FAIL() << "read a file without read permission";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), EACCES);
    }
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
    const std::vector<std::string> contents = {
        file_bytes(id3_fixture("v23_utf16.mp3")), file_bytes(id3_fixture("id3v1_only.mp3")),
        file_bytes(id3_fixture("no_tag.mp3")), "nie dźwięk"};
    for (const std::string& content : contents) {
        const std::string path = dir.add_file("plik.mp3", content);
        const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);
        try {
            read_id3_tags(path);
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
    for (const char* name : {"v22_latin1.mp3", "v23_utf16_big_endian_bom.mp3", "v24_utf16be.mp3", "empty_performer_frame.mp3"}) {
        const std::string original = file_bytes(id3_fixture(name));
        const size_t tag_end = original.size() - silent_mp3().size();
        for (size_t i = 0; i < tag_end; ++i) {
            for (const char value : {'\x00', '\x7F', '\xFF'}) {
                std::string damaged = original;
                damaged[i] = value;
                const std::string path = dir.add_file("damaged.mp3", damaged);
                SCOPED_TRACE(std::string(name) + " byte " + std::to_string(i));
                try {
                    read_id3_tags(path);
                } catch (const Id3Error&) {
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "unexpected failure: " << e.what();
                }
            }
        }
    }
}
