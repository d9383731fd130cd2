// The lower- and upper-case modes run over real temporary directories: every
// entry takes part, and the first failure ends the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_fixture.hpp"

namespace fs = std::filesystem;
using Kind = ShownDialog::Kind;
using Lines = std::vector<std::string>;

namespace {

// What varies between the two modes' tests: the option handed to run_mode, the text that comes
// before the directory path in the opening line, and the ending of a skip line.
struct CaseMode {
    const char* option;
    const char* opening;
    const char* skip_suffix;
};

const CaseMode kLower{"male_litery", "Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: ",
                      ": nazwa już jest w małych literach."};
const CaseMode kUpper{"wielkie_litery", "Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: ",
                      ": nazwa już jest w wielkich literach."};

class CaseModeRun : public RunFixture {
protected:
    std::string skip(const CaseMode& mode, const std::string& name) const {
        return "Pominięto plik " + name + mode.skip_suffix;
    }
    static std::string renamed(const std::string& from, const std::string& to) {
        return "Zmieniono: " + from + " -> " + to;
    }
    // Both names appear as full paths here, unlike in the rename and skip lines, which carry bare
    // names.
    std::string exists_failure(const std::string& from, const std::string& to) const {
        return "File exists: '" + dir.path_of(from) + "' -> '" + dir.path_of(to) + "'";
    }
};

TEST_F(CaseModeRun, LowerCaseRenamesEveryKindOfEntryAndSkipsTheRest) {
    dir.add_file("Źródła Łąka.TXT", "treść");
    dir.add_file("notatki.txt");
    dir.add_file(".DS_Store");
    dir.add_folder("Zdjęcia z Wakacji");
    dir.add_file("Zdjęcia z Wakacji/Plaża.JPG");
    dir.add_folder("15.01.24");
    // The link points at a name that does not exist, so renaming it must work on the link itself.
    // Its target text keeps its capitals, as checked below.
    dir.add_symlink("Zerwany LINK", "Nie Ma Celu");
    // The last capital sigma is expected as σ, not as the word-final form ς that Greek spelling
    // would use.
    dir.add_file("ΟΔΟΣ.TXT");
    // The pairs are keyed by the names before the run, so the list is built while the entries
    // still carry them. The photo inside the folder has no pair, because the run handles top-level
    // entries.
    const Lines expected = dir.in_listing_order({
        {"Źródła Łąka.TXT", renamed("Źródła Łąka.TXT", "źródła łąka.txt")},
        {"notatki.txt", skip(kLower, "notatki.txt")},
        {".DS_Store", renamed(".DS_Store", ".ds_store")},
        {"Zdjęcia z Wakacji", renamed("Zdjęcia z Wakacji", "zdjęcia z wakacji")},
        {"15.01.24", skip(kLower, "15.01.24")},
        {"Zerwany LINK", renamed("Zerwany LINK", "zerwany link")},
        {"ΟΔΟΣ.TXT", renamed("ΟΔΟΣ.TXT", "οδοσ.txt")},
    });
    run_mode(kLower.option);

    EXPECT_EQ(log.lines().front(), kLower.opening + dir.path());
    EXPECT_EQ(entry_lines(), expected);
    // The order is by bytes: the names starting with ź and ο come after those starting with z.
    EXPECT_EQ(dir.names(), (Lines{".ds_store", "15.01.24", "notatki.txt", "zdjęcia z wakacji", "zerwany link",
                                  "źródła łąka.txt", "οδοσ.txt"}));
    EXPECT_EQ(dir.content_of("źródła łąka.txt"), "treść");
    EXPECT_TRUE(fs::exists(dir.path_of("zdjęcia z wakacji/Plaża.JPG")));  // contents untouched
    EXPECT_EQ(fs::read_symlink(dir.path_of("zerwany link")), "Nie Ma Celu");
    // Five of the seven entries change, and the folder and the broken link count among these
    // "plików".
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 5 plików."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
    EXPECT_EQ(last_dialog(), (ShownDialog{Kind::information, QStringLiteral("Zakończono"),
                                          QStringLiteral("Zakończono zmianę nazw. Zmieniono 5 plików.")}));
}

TEST_F(CaseModeRun, UpperCaseLengthensNamesAndASecondRunRenamesNothing) {
    // One letter can become two: ß turns into SS here, and the single character ﬁ in the next name
    // turns into FI.
    dir.add_file("Straße 5.txt");
    dir.add_file("ﬁlm.txt");
    dir.add_file("ŻÓŁW.JPG");
    // The bytes B6 and F1 do not form valid UTF-8 here. They must come through unchanged while the
    // ASCII letters around them are raised.
    dir.add_file("Pie\xB6\xF1.mp3");
    const Lines expected = dir.in_listing_order({
        {"Straße 5.txt", renamed("Straße 5.txt", "STRASSE 5.TXT")},
        {"ﬁlm.txt", renamed("ﬁlm.txt", "FILM.TXT")},
        {"ŻÓŁW.JPG", skip(kUpper, "ŻÓŁW.JPG")},
        {"Pie\xB6\xF1.mp3", renamed("Pie\xB6\xF1.mp3", "PIE\xB6\xF1.MP3")},
    });
    run_mode(kUpper.option);
    EXPECT_EQ(entry_lines(), expected);
    EXPECT_EQ(dir.names(), (Lines{"FILM.TXT", "PIE\xB6\xF1.MP3", "STRASSE 5.TXT", "ŻÓŁW.JPG"}));

    // The log keeps growing from run to run, so the length now marks where the second run's lines
    // begin.
    const size_t first_run_lines = log.lines().size();
    press_start();
    const Lines all_lines = log.lines();
    const Lines second_run(all_lines.begin() + static_cast<long>(first_run_lines), all_lines.end());
    // Two leading lines plus one for each of the four entries; the loop below therefore starts at
    // index 2.
    ASSERT_EQ(second_run.size(), 6u);
    EXPECT_EQ(second_run[0], kUpper.opening + dir.path());
    for (size_t i = 2; i < second_run.size(); ++i)
        EXPECT_TRUE(second_run[i].starts_with("Pominięto plik ")) << second_run[i];
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 0 plików."));
}

TEST_F(CaseModeRun, AnotherEntryHoldingTheNewNameEndsTheRunThere) {
    dir.add_file("Notatki.txt", "duże");
    dir.add_file("notatki.txt", "małe");
    for (int i = 0; i < 6; ++i) dir.add_file("Plik" + std::to_string(i));
    // The listing order is not fixed, so it is read before the run, and the expectations are
    // derived from it.
    const Lines order = dir.listing();
    run_mode(kLower.option);

    // Up to "Notatki.txt" every entry is handled; there the run ends.
    Lines expected;
    for (const std::string& name : order) {
        // The failing entry gets neither a rename nor a skip line, so the expected lines stop just
        // before it.
        if (name == "Notatki.txt") break;
        // For example, "Plik3" gives "p" + "lik3", which is "plik3".
        expected.push_back(name == "notatki.txt" ? skip(kLower, name) : renamed(name, "p" + name.substr(1)));
    }
    EXPECT_EQ(entry_lines(), expected);
    expect_failed_run(exists_failure("Notatki.txt", "notatki.txt"));
    EXPECT_EQ(last_dialog().text, QString::fromStdString("Wystąpił błąd podczas zmiany nazw: " +
                                                         exists_failure("Notatki.txt", "notatki.txt")));
    EXPECT_EQ(dir.content_of("Notatki.txt"), "duże");
    EXPECT_EQ(dir.content_of("notatki.txt"), "małe");
    // Renames made before the failure are not undone, and entries listed after it keep their old
    // names. "notatki.txt" is left out because its name is the same either way.
    bool after_failure = false;
    for (const std::string& name : order) {
        if (name == "Notatki.txt") {
            after_failure = true;
        } else if (name != "notatki.txt") {
            EXPECT_TRUE(fs::exists(dir.path_of(after_failure ? name : "p" + name.substr(1)))) << name;
        }
    }
}

// Neither file is called PLAN.TXT at the start; the clash arises from the run's own first rename.
TEST_F(CaseModeRun, OfTwoNamesWithOneMappingTheFirstIsRenamedAndTheSecondEndsTheRun) {
    dir.add_file("Plan.TXT", "1");
    dir.add_file("PLAN.txt", "2");
    const Lines order = dir.listing();
    run_mode(kUpper.option);
    EXPECT_EQ(entry_lines(), Lines{renamed(order[0], "PLAN.TXT")});
    expect_failed_run(exists_failure(order[1], "PLAN.TXT"));
    EXPECT_EQ(last_dialog().text,
              QString::fromStdString("Wystąpił błąd podczas zmiany nazw: " + exists_failure(order[1], "PLAN.TXT")));
    EXPECT_TRUE(fs::exists(dir.path_of(order[1])));
    // The contents tell the two files apart: the one listed first now sits under PLAN.TXT, and the
    // second was not written over it.
    EXPECT_EQ(dir.content_of("PLAN.TXT"), order[0] == "Plan.TXT" ? "1" : "2");
    EXPECT_EQ(dir.content_of(order[1]), order[1] == "Plan.TXT" ? "1" : "2");
}

}  // namespace
