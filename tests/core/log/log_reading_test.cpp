// A log read back: which lines tell of renames that stand, run by run, and
// which files are no log at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/log_reading.hpp"

namespace {

using Kind = renamer::LoggedRename::Kind;

// One run of a log with its renames flattened to pairs, which compare by value and can be written
// out as literals.
struct Expected {
    std::string directory;
    std::vector<std::pair<Kind, std::string>> renames;
};

// Keeps the order of runs and of renames, so a comparison checks both. A NotALog thrown by
// read_log passes straight through.
std::vector<Expected> read(const std::string& text) {
    std::vector<Expected> runs;
    for (const renamer::LoggedRun& run : renamer::read_log(text)) {
        Expected e{run.directory, {}};
        for (const renamer::LoggedRename& r : run.renames) e.renames.emplace_back(r.kind, r.names);
        runs.push_back(e);
    }
    return runs;
}

// Comparing two vectors of Expected calls this for their elements.
bool operator==(const Expected& a, const Expected& b) { return a.directory == b.directory && a.renames == b.renames; }

const std::string kCase = "Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: ";
const std::string kTags = "Rozpoczynam zmianę nazw na podstawie tagów ID3 w katalogu: ";

TEST(ReadLog, TellsEachRunsDirectoryAndTheRenamesThatStand) {
    // The directory stands in the log in escaped form: \x1B must come back as the one byte 0x1B
    // and the doubled backslash as a single one.
    const std::string text = kTags +
                             "/m\\x1B\\\\zyka\n\n"
                             "Zmieniono: a.png -> A.png\n"
                             "Zmieniono: a.mp3 -> A.mp3\n"
                             "Pominięto plik b.mp3: brak tagów wykonawcy lub tytułu.\n"
                             "Błąd podczas przetwarzania pliku c.mp3: File exists: 'x' -> 'y'\n"
                             "Zmieniono nazwę, ale nie udało się zapisać wiersza dziennika: d -> D\n" +
                             kCase +
                             "/inny\n\n"
                             "Zmieniam przez nazwę tymczasową: e -> .kolvendar-1-0 -> E\n"
                             "Zmieniono: e -> E\n"
                             "Zmieniam przez nazwę tymczasową: f -> .kolvendar-1-1 -> F\n"
                             "Nie cofnięto zmiany: g -> G: dawną nazwę ma teraz inny wpis\n"
                             "Zmieniam przez nazwę tymczasową: h -> .kolvendar-1-2 -> H";
    // The temporary step of e is dropped because "Zmieniono: e -> E" follows it; f and h have no
    // such line and stay as through_temporary_name. The line for d counts as a rename, the one for
    // g gives no entry, and h counts though its line lacks a line feed.
    const std::vector<Expected> want = {
        {"/m\x1B\\zyka",
         {{Kind::renamed, "a.png -> A.png"}, {Kind::renamed, "a.mp3 -> A.mp3"}, {Kind::renamed, "d -> D"}}},
        {"/inny",
         {{Kind::renamed, "e -> E"},
          {Kind::through_temporary_name, "f -> .kolvendar-1-1 -> F"},
          {Kind::through_temporary_name, "h -> .kolvendar-1-2 -> H"}}}};
    EXPECT_TRUE(read(text) == want);
}

TEST(ReadLog, RefusesWhatIsNoLogAtItsFirstStrangeLine) {
    struct Case {
        std::string text;
        std::size_t line_number;
    };
    // Lines count from 1, blank ones included: head 1, blank 2, rename 3, so "coś innego" is 4.
    // Empty text has no line and gives 0.
    const std::vector<Case> cases = {
        {"", 0},
        {"\n\n", 1},
        {"Zmieniono: a -> A\n" + kCase + "/d\n", 1},
        {kCase + "/d\n\nZmieniono: a -> A\ncoś innego\n", 4},
        {kCase + "/d\n\nZmieniono: bez strzałki\n", 3},
        {kCase + "/d\n\nZmieniam przez nazwę tymczasową: bez strzałki\n", 3},
        {kCase + "/d\n\nzmieniono: a -> A\n", 3},
    };
    for (const Case& c : cases) {
        try {
            renamer::read_log(c.text);
            // Reached only when read_log returned without throwing; the failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "read as a log: " << c.text;
        } catch (const renamer::NotALog& e) {
            EXPECT_EQ(e.line_number(), c.line_number) << c.text;
        }
    }
}

}  // namespace
