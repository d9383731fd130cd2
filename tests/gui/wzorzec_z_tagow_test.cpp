// The ID3 tag mode run end to end over real temporary directories holding
// real MP3 files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "../data/id3/id3_tag_bytes.hpp"
#include "core/fs/directory.hpp"
#include "mp3_files.hpp"
#include "run_fixture.hpp"

using Kind = ShownDialog::Kind;
using Lines = std::vector<std::string>;

namespace {


// Covers the mode that names each MP3 from its performer and title tags and takes an image with
// the same base name along. The helpers at the top build the expected log lines, while the old
// modification times show later that files were moved without being rewritten. Each test fills a
// directory, fixes the expected order from its listing, runs the mode, and compares log, names and
// count. An image is renamed before its MP3, has its own log line and is not counted.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "okładka";

std::string renamed(const std::string& from, const std::string& to) { return "Zmieniono: " + from + " -> " + to; }
std::string skipped(const std::string& name) { return "Pominięto plik " + name + ": brak tagów wykonawcy lub tytułu."; }
std::string failed(const std::string& name, const std::string& description) {
    return "Błąd podczas przetwarzania pliku " + name + ": " + description;
}
// The text comes from the system's message for the error number, so EEXIST gives "File exists: 'a'
// -> 'b'".
std::string system_failure(int error_number, const std::string& from, const std::string& to) {
    return std::generic_category().message(error_number) + ": '" + from + "' -> '" + to + "'";
}

// A fixed moment long past, so a file rewritten during the test could not carry it by chance.
const timespec kOldTime{1000000000, 0};

// Sets access and modification time alike, on a link itself and not on its target. Throwing ends
// the test at once, since a time that was not set would make the later checks fail for the wrong
// reason.
void set_old_mtime(const std::string& path) {
    const timespec times[2] = {kOldTime, kOldTime};
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) throw std::runtime_error("utimensat");
}

// False also when the path does not exist, so a missing file fails the check as well.
bool has_old_mtime(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && info.st_mtim.tv_sec == kOldTime.tv_sec && info.st_mtim.tv_nsec == 0;
}

}  // namespace

class TagModeRun : public RunFixture {
protected:
    // The lines that each entry should log, put in the order of the listing
    // that the run will take (the directory does not change in between).
    Lines in_listing_order(const std::map<std::string, Lines>& lines_of) const {
        Lines ordered;
        // Entries without expected lines add nothing, and an entry with two lines, for its image
        // and itself, keeps them together in the given order. Call this after the last entry is
        // added and before the run renames the first.
        for (const std::string& name : dir.listing()) {
            const auto found = lines_of.find(name);
            if (found != lines_of.end()) ordered.insert(ordered.end(), found->second.begin(), found->second.end());
        }
        return ordered;
    }
};

TEST_F(TagModeRun, RenamesTheImageBeforeItsMp3AndCountsTheMp3Once) {
    const std::string song = mp3_with_tags("Zespół Testowy", "Pierwsza piosenka");
    dir.add_file("utwór 01.mp3", song);
    dir.add_file("utwór 01.png", kPng);
    // Set after the content is written, because writing would bring the time up to date again.
    set_old_mtime(dir.path_of("utwór 01.mp3"));
    set_old_mtime(dir.path_of("utwór 01.png"));
    run_mode("wzorzec_z_tagow");

    EXPECT_EQ(log.lines(), (Lines{"Rozpoczynam zmianę nazw na podstawie tagów ID3 w katalogu: " + dir.path(), "",
                                  renamed("utwór 01.png", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"),
                                  renamed("utwór 01.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3")}));
    EXPECT_EQ(dir.names(), (Lines{"ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"}));
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"), song);
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"), kPng);
    EXPECT_TRUE(has_old_mtime(dir.path_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3")));
    EXPECT_TRUE(has_old_mtime(dir.path_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png")));
    // One, although two files were renamed: the image goes with its MP3 and does not count.
    expect_completed_run(1);
}

TEST_F(TagModeRun, LogsEachEntrysOutcomeInListingOrder) {
    // One row holds an entry, the lines its processing logs and the name it ends up with. The
    // lines of a carried image belong to the row of its MP3, which is why the image's own row has
    // none.
    struct Entry {
        std::string name;
        std::string content;  // empty: a folder
        Lines lines;
        std::string final_name;
    };
    const std::string d = dir.path() + "/";
    // The renamed rows show how the two parts are treated: " Kto? " is trimmed and put in capitals
    // but keeps its question mark, while the title "Gdzie?" loses it. A slash becomes an
    // underscore in both, so AC/DC and Tak/Nie give AC_DC__Tak_Nie.mp3. A tab stays in the
    // performer and is dropped from the title.
    const std::vector<Entry> entries = {
        // Passed over without a line.
        {"Piosenka.MP3", mp3_with_tags("A", "B"), {}, "Piosenka.MP3"},
        {"Piosenka.Mp3", mp3_with_tags("A", "B"), {}, "Piosenka.Mp3"},
        {"notatki.txt", "tekst", {}, "notatki.txt"},
        {"samotna.png", kPng, {}, "samotna.png"},
        // Skipped.
        {"bez wykonawcy.mp3", mp3_with_frames({{"TIT2", {"Cisza"}}}), {skipped("bez wykonawcy.mp3")}, "bez wykonawcy.mp3"},
        {"bez tytułu.mp3", mp3_with_frames({{"TPE1", {"Zespół"}}}), {skipped("bez tytułu.mp3")}, "bez tytułu.mp3"},
        {"bez tagu.mp3", silent_mp3(), {skipped("bez tagu.mp3")}, "bez tagu.mp3"},
        {"spacje.mp3", mp3_with_tags("   ", "Cisza"), {skipped("spacje.mp3")}, "spacje.mp3"},
        // An empty first value counts as it is stored, even with a value after it.
        {"pusty wykonawca.mp3",
         mp3_with_frames({{"TPE1", {"", ""}}, {"TIT2", {"Cisza"}}}),
         {skipped("pusty wykonawca.mp3")},
         "pusty wykonawca.mp3"},
        {"pusty pierwszy.mp3",
         mp3_with_frames({{"TPE1", {"", "Bee"}}, {"TIT2", {"Cisza"}}}),
         {skipped("pusty pierwszy.mp3")},
         "pusty pierwszy.mp3"},
        // Failed.
        {"Album.mp3", "", {failed("Album.mp3", "nie jest zwykłym plikiem: '" + d + "Album.mp3'")}, "Album.mp3"},
        {"tekst.mp3",
         "To nie jest piosenka.",
         {failed("tekst.mp3", "plik nie zawiera dźwięku MPEG: '" + d + "tekst.mp3'")},
         "tekst.mp3"},
        {"pusta ramka.mp3",
         file_bytes(id3_fixture("empty_performer_frame.mp3")),
         {failed("pusta ramka.mp3", "ramka TPE1 nie zawiera żadnej wartości")},
         "pusta ramka.mp3"},
        // Renamed; only the first value of a frame counts.
        {"dwie wartości.mp3",
         file_bytes(id3_fixture("v24_utf8_two_values.mp3")),
         {renamed("dwie wartości.mp3", "GRUPA_ŻÓŁTA_TESTOWA__Wieczr.mp3")},
         "GRUPA_ŻÓŁTA_TESTOWA__Wieczr.mp3"},
        {"stary.mp3",
         file_bytes(id3_fixture("v22_latin1.mp3")),
         {renamed("stary.mp3", "TRIO:_TEST_PRÓBA__Razem.mp3")},
         "TRIO:_TEST_PRÓBA__Razem.mp3"},
        {".ukryty.mp3", mp3_with_tags(" Kto? ", "Gdzie?"), {renamed(".ukryty.mp3", "KTO?__Gdzie.mp3")}, "KTO?__Gdzie.mp3"},
        // A name that is not UTF-8 reaches the log and the image name as its bytes.
        {"z\xFFy.mp3",
         mp3_with_tags("Zespół\tTestowy", "Trzecia\tpiosenka"),
         // The log shows the tab as an escape, the name on disk holds it.
         {renamed("z\xFFy.png", "ZESPÓŁ\\tTESTOWY__Trzeciapiosenka.png"),
          renamed("z\xFFy.mp3", "ZESPÓŁ\\tTESTOWY__Trzeciapiosenka.mp3")},
         "ZESPÓŁ\tTESTOWY__Trzeciapiosenka.mp3"},
        {"z\xFFy.png", kPng, {}, "ZESPÓŁ\tTESTOWY__Trzeciapiosenka.png"},
        {"ukośnik.mp3",
         mp3_with_tags("AC/DC", "Tak/Nie"),
         {renamed("ukośnik.mp3", "AC_DC__Tak_Nie.mp3")},
         "AC_DC__Tak_Nie.mp3"},
    };
    std::map<std::string, Lines> lines_of;
    Lines final_names;
    for (const Entry& e : entries) {
        // Empty content marks a folder, so a row for an empty regular file cannot be written in
        // this table.
        if (e.content.empty()) {
            dir.add_folder(e.name);
        } else {
            dir.add_file(e.name, e.content);
            set_old_mtime(dir.path_of(e.name));
        }
        lines_of[e.name] = e.lines;
        final_names.push_back(e.final_name);
    }
    // dir.names() is sorted, so the expected names have to be too.
    std::sort(final_names.begin(), final_names.end());
    // All entries are in place by now; adding one later could change the listing order that this
    // relies on.
    const Lines expected = in_listing_order(lines_of);
    run_mode("wzorzec_z_tagow");

    EXPECT_EQ(entry_lines(), expected) << join_lines(entry_lines());
    EXPECT_EQ(dir.names(), final_names);
    for (const Entry& e : entries) {
        // A folder has no content to compare and was given no old time.
        if (e.content.empty()) continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(dir.content_of(e.final_name), e.content);
        EXPECT_TRUE(has_old_mtime(dir.path_of(e.final_name)));
    }
    // The five MP3 rows that change their name; the image renamed along with one of them is left
    // out.
    expect_completed_run(5);
}

// More files than the tags are read ahead of the renames, with entries that
// are passed over, fail or carry an image in between: a file paired with
// another file's tags would show here.
TEST_F(TagModeRun, EveryFileOfALargeFolderIsNamedFromItsOwnTags) {
    std::map<std::string, Lines> lines_of;
    Lines final_names;
    int count = 0;
    // Of 300 songs, the 60 with i % 5 == 1 hold plain text and fail, which leaves 240 to count.
    // The number goes into the performer, the title and the new name, so tags taken from a
    // neighbour would give a visibly wrong name.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        const std::string name = "utwór " + n + ".mp3";
        // A text file for each number, passed over without a line, puts entries between the songs
        // that the reading ahead has to leave out.
        dir.add_file("notatka " + n + ".txt", n);
        final_names.push_back("notatka " + n + ".txt");
        if (i % 5 == 1) {
            dir.add_file(name, "tekst " + n);
            lines_of[name] = {failed(name, "plik nie zawiera dźwięku MPEG: '" + dir.path_of(name) + "'")};
            final_names.push_back(name);
            // A failing song gets no image and is not counted: 6 is divisible by 3, but 6 % 5 == 1
            // ends its turn here.
            continue;
        }
        const std::string base = "ZESPÓŁ_" + n + "__Piosenka_" + n;
        dir.add_file(name, mp3_with_tags("Zespół " + n, "Piosenka " + n));
        lines_of[name] = {renamed(name, base + ".mp3")};
        final_names.push_back(base + ".mp3");
        ++count;
        if (i % 3 == 0) {
            dir.add_file("utwór " + n + ".png", kPng);
            // The image's line goes in front, because the image is renamed first.
            lines_of[name].insert(lines_of[name].begin(), renamed("utwór " + n + ".png", base + ".png"));
            final_names.push_back(base + ".png");
        }
    }
    std::sort(final_names.begin(), final_names.end());
    // Taken once the loop has added the last file, as the order of a listing may change with each
    // addition.
    const Lines expected = in_listing_order(lines_of);
    run_mode("wzorzec_z_tagow");

    EXPECT_EQ(entry_lines(), expected);
    EXPECT_EQ(dir.names(), final_names);
    expect_completed_run(count);
}

// The target name exists, but as the entry itself, so it must not count as taken. The rename is
// still logged with the same name on both sides, and the song still counts.
TEST_F(TagModeRun, RenamesAnEntryAlreadyInItsTargetFormOntoItself) {
    dir.add_file("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3", mp3_with_tags("Zespół Testowy", "Pierwsza piosenka"));
    dir.add_file("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png", kPng);
    run_mode("wzorzec_z_tagow");

    EXPECT_EQ(entry_lines(),
              (Lines{renamed("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"),
                     renamed("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3")}));
    EXPECT_EQ(dir.names(), (Lines{"ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"}));
    expect_completed_run(1);
}

// Two songs whose tags give one name: the first one met keeps it, the other
// fails and, image or not, keeps its own name and its image.
TEST_F(TagModeRun, SecondEntryForOneNameFailsWithoutMovingAnyImage) {
    struct Case {
        const char* what;
        bool first_has_image;
        bool second_has_image;
    };
    const Case cases[] = {{"no images", false, false},
                          {"both with images", true, true},
                          {"only the first with an image", true, false},
                          {"only the second with an image", false, true}};
    const std::string target = "ZESPÓŁ__Jedna.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, while the window and its log are shared by all of
        // them.
        TempDir d;
        d.add_file("a.mp3", mp3_with_tags("Zespół", "Jedna"));
        d.add_file("b.mp3", mp3_with_tags("Zespół", "Jedna"));
        const Lines listing = d.listing();
        // The file system decides which song is met first, so the roles are given out after asking
        // it. The images can be placed only then, since the cases speak of the first and the
        // second song.
        const bool a_first =
            std::find(listing.begin(), listing.end(), "a.mp3") < std::find(listing.begin(), listing.end(), "b.mp3");
        const std::string first = a_first ? "a" : "b";
        const std::string second = a_first ? "b" : "a";
        if (c.first_has_image) d.add_file(first + ".png", kPng);
        if (c.second_has_image) d.add_file(second + ".png", kPng);
        const Lines relisted = d.listing();
        // Adding the images may have changed the listing. If the two songs had swapped places, the
        // expectations below would describe the wrong one, so the test stops here.
        ASSERT_LT(std::find(relisted.begin(), relisted.end(), first + ".mp3"),
                  std::find(relisted.begin(), relisted.end(), second + ".mp3"));

        // The log keeps the lines of earlier cases, so this marks where the lines of this run
        // begin.
        const size_t lines_before = entry_lines().size();
        run_mode("wzorzec_z_tagow", d.path());

        Lines expected;
        if (c.first_has_image) expected.push_back(renamed(first + ".png", "ZESPÓŁ__Jedna.png"));
        expected.push_back(renamed(first + ".mp3", target));
        // The second song logs its failure alone, with no line for its image. The name is thus
        // found taken before the image is touched; otherwise a rename of the image and its way
        // back would appear here.
        expected.push_back(failed(second + ".mp3", system_failure(EEXIST, d.path_of(second + ".mp3"), d.path_of(target))));
        const Lines all = entry_lines();
        EXPECT_EQ(Lines(all.begin() + static_cast<long>(lines_before), all.end()), expected);

        Lines names = {target, second + ".mp3"};
        if (c.first_has_image) names.push_back("ZESPÓŁ__Jedna.png");
        // Stays even where the first song has no image and ZESPÓŁ__Jedna.png would be free, as an
        // image moves only with its song.
        if (c.second_has_image) names.push_back(second + ".png");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(d.names(), names);
        expect_completed_run(1);
    }
}

TEST_F(TagModeRun, PutsTheImageBackWhenItsMp3CannotFollow) {
    dir.add_file("utwór.mp3", mp3_with_tags("Zespół", "Jedna"));
    dir.add_file("utwór.png", kPng);
    // Makes the rename of this one source fail with an input/output error. The target name is
    // free, so the trouble shows only after the image has already been moved.
    rename_faults.refused_source = "utwór.mp3";
    run_mode("wzorzec_z_tagow");

    // Three lines for one song: the image goes ahead, comes back under its old name, and then the
    // failure is reported. Moving it back is what keeps the pair together, and it is logged like
    // any other rename.
    EXPECT_EQ(entry_lines(), (Lines{renamed("utwór.png", "ZESPÓŁ__Jedna.png"), renamed("ZESPÓŁ__Jedna.png", "utwór.png"),
                                    failed("utwór.mp3", system_failure(EIO, dir.path_of("utwór.mp3"),
                                                                       dir.path_of("ZESPÓŁ__Jedna.mp3")))}));
    EXPECT_EQ(dir.names(), (Lines{"utwór.mp3", "utwór.png"}));
    EXPECT_EQ(dir.content_of("utwór.png"), kPng);
    // The run still completes; neither the image's two moves nor the refused song count.
    expect_completed_run(0);
}

TEST_F(TagModeRun, AnImageThatIsALinkOrAFolderIsCarriedAlong) {
    dir.add_file("a.mp3", mp3_with_tags("A", "Jeden"));
    dir.add_symlink("a.png", "/nonexistent/okladka.png");  // dangling: no image
    dir.add_file("b.mp3", mp3_with_tags("B", "Dwa"));
    // A folder under the image's name is carried like a file, so b.png becomes B__Dwa.png.
    dir.add_folder("b.png");
    run_mode("wzorzec_z_tagow");

    // The link whose target does not exist stays behind as a.png, while its song is renamed
    // without it. It comes last because small letters sort after capitals.
    EXPECT_EQ(dir.names(), (Lines{"A__Jeden.mp3", "B__Dwa.mp3", "B__Dwa.png", "a.png"}));
    expect_completed_run(2);
}
