// Full runs of each mode over names and tags holding control characters: the
// log keeps one line per event, shows no raw control character, and gives
// back the exact names on disk when read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <unicode/utf8.h>

#include "core/log/log_escape.hpp"
#include "core/log/log_unescape.hpp"
#include "run_fixture.hpp"
#include "mp3_files.hpp"

using Lines = std::vector<std::string>;

namespace {

// The code points that must never reach a terminal raw.
bool is_control(UChar32 c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029; }

// Walks the line by code point and returns an empty string when it finds no control, otherwise a
// text with the byte offset and the line, so that comparing the result with "" prints the culprit.
// Working on code points matters: the byte 0x85 is a control as U+0085 (C2 85), but may be a
// harmless continuation byte inside another letter.
std::string first_raw_control(const std::string& line) {
    const auto* s = reinterpret_cast<const uint8_t*>(line.data());
    const auto length = static_cast<int32_t>(line.size());
    for (int32_t i = 0; i < length;) {
        // U8_NEXT moves `i` past the code point it reads, so the offset to report has to be saved
        // first.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for bytes that are not UTF-8, such as the lone \xFF in
        // some names below; these are passed over, not reported as controls.
        if (c >= 0 && is_control(c)) return "a raw control at byte " + std::to_string(start) + " of: " + line;
    }
    return "";
}

// Takes the names as they are on disk, unescaped, because the expected lines are compared with log
// lines that were already read back.
std::string renamed(const std::string& from, const std::string& to) { return "Zmieniono: " + from + " -> " + to; }

}  // namespace

class OutsideNamesLog : public RunFixture {
protected:
    // The events of the runs, each line read back from its escapes.
    Lines read_back_entry_lines() const {
        // Each line is unescaped whole, after the log was split into lines, so a line feed that
        // comes back out of a name cannot split an entry in two.
        Lines lines;
        for (const std::string& line : entry_lines()) lines.push_back(renamer::log_unescaped(line));
        return lines;
    }

    // One line per event, in any order, and not one raw control in the log.
    void expect_events(const Lines& events) const {
        const Lines all = log.lines();
        // The two lines besides the events are the opening line and an empty one, which are the
        // whole log of a run over an empty folder, as the last test shows. A line feed that got
        // out raw either raises this count or stays inside a line, where the next check finds it.
        EXPECT_EQ(all.size(), 2 + events.size()) << join_lines(all);
        for (const std::string& line : all) EXPECT_EQ(first_raw_control(line), "");
        EXPECT_EQ(sorted(read_back_entry_lines()), sorted(events)) << join_lines(all);
    }
};

// A name on disk and the exact names expected from the lower and the upper case run. A name equal
// to its own target is expected to be skipped.
struct CaseRow {
    std::string name, lower, upper;
};

// The literals around "Akapit" are split because a hex escape takes in the hex digits after it:
// \xA8 followed by A would be read as one number. Letters inside terminal sequences change case
// like others, so [2J becomes [2j. The last two rows are already lower and upper case, and each
// gives the skip line in one of the two runs.
const CaseRow kCaseRows[] = {
    {"Raport\nZmieniono: Umowa.PDF -> umowa.pdf", "raport\nzmieniono: umowa.pdf -> umowa.pdf",
     "RAPORT\nZMIENIONO: UMOWA.PDF -> UMOWA.PDF"},
    {"Nadpis\rAno.txt", "nadpis\rano.txt", "NADPIS\rANO.TXT"},
    {"\x1B]0;Tytuł\x07\x1B[2J\x1B[HEkran.txt", "\x1B]0;tytuł\x07\x1B[2j\x1B[hekran.txt",
     "\x1B]0;TYTUŁ\x07\x1B[2J\x1B[HEKRAN.TXT"},
    {"Tab\tUlator.txt", "tab\tulator.txt", "TAB\tULATOR.TXT"},
    {"Usuń\x7FZnak.txt", "usuń\x7Fznak.txt", "USUŃ\x7FZNAK.TXT"},
    {"C1\xC2\x85\xC2\x9BZnak.txt", "c1\xC2\x85\xC2\x9Bznak.txt", "C1\xC2\x85\xC2\x9BZNAK.TXT"},
    {"Wiersz\xE2\x80\xA8"
     "Akapit\xE2\x80\xA9.txt",
     "wiersz\xE2\x80\xA8"
     "akapit\xE2\x80\xA9.txt",
     "WIERSZ\xE2\x80\xA8"
     "AKAPIT\xE2\x80\xA9.TXT"},
    // A backslash and an "n" must not read back as a line feed.
    {"Ukośnik\\N.txt", "ukośnik\\n.txt", "UKOŚNIK\\N.TXT"},
    {"Bajt\xFF\n.txt", "bajt\xFF\n.txt", "BAJT\xFF\n.TXT"},
    {"Zero\x01\x1F.txt", "zero\x01\x1F.txt", "ZERO\x01\x1F.TXT"},
    {"już\tmałe\x1B[2j.txt", "już\tmałe\x1B[2j.txt", "JUŻ\tMAŁE\x1B[2J.TXT"},
    {"JUŻ\tWIELKIE\x1B[2J.TXT", "już\twielkie\x1B[2j.txt", "JUŻ\tWIELKIE\x1B[2J.TXT"},
};

// The parameter is true for the lower case run and false for the upper case one.
class OutsideNamesCaseLog : public OutsideNamesLog, public ::testing::WithParamInterface<bool> {};

TEST_P(OutsideNamesCaseLog, LogsEachEntryOnOneLineThatReadsBackToItsNames) {
    const bool lower = GetParam();
    Lines events, after;
    for (const CaseRow& row : kCaseRows) {
        dir.add_file(row.name);
        const std::string& target = lower ? row.lower : row.upper;
        after.push_back(target);
        // With the upper case run, "JUŻ\tWIELKIE\x1B[2J.TXT" equals its target and expects the
        // skip line; with the lower case run the same row expects a rename. The target goes into
        // `after` either way, as a skipped file keeps its name.
        events.push_back(target == row.name ? "Pominięto plik " + row.name + ": nazwa już jest w " +
                                                  (lower ? "małych" : "wielkich") + " literach."
                                            : renamed(row.name, target));
    }
    run_mode(lower ? "male_litery" : "wielkie_litery");

    expect_events(events);
    EXPECT_EQ(dir.names(), sorted(after));
    EXPECT_EQ(last_dialog().kind, ShownDialog::Kind::information);
}

INSTANTIATE_TEST_SUITE_P(Modes, OutsideNamesCaseLog, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "LowerCase" : "UpperCase"; });

TEST_F(OutsideNamesLog, PerformerPatternLogsEachEntryOnOneLineThatReadsBackToItsNames) {
    // The line feed and number before the bracket are dropped in the new name, while the tab in
    // the performer and the carriage return in the title are kept.
    const std::string tab_title = "\n01 [Zespół\tTestowy] Tytuł\rRaport\x1B[2J.mp3";
    // The name ends in a real backslash followed by "x", which must not read back as the start of
    // a hex escape.
    const std::string separators = "[Usuń\x7F] C1\xC2\x85\xE2\x80\xA8"
                                   "Akapit\xE2\x80\xA9\\x.mp3";
    const std::string bytes = "[B\xFF] Bajt\t\xFE.mp3";
    // A line feed in the title matches no pattern: the skip line names it.
    const std::string forged = "[Raport] Umowa\nZmieniono: Umowa.mp3";
    // A text file is outside this mode: it is missing from the expected events, so even a skip
    // line for it would break the count, and it must keep its name.
    const std::string passed_over = "Notatka\n\x1B[2J.txt";
    for (const std::string& name : {tab_title, separators, bytes, forged, passed_over}) dir.add_file(name);
    run_mode("wzorzec_wykonawcy");

    const std::string tab_title_new = "ZESPÓŁ\tTESTOWY__Tytuł\rRaport\x1B[2J.mp3";
    const std::string separators_new = "USUŃ\x7F__C1\xC2\x85\xE2\x80\xA8"
                                       "Akapit\xE2\x80\xA9\\x.mp3";
    const std::string bytes_new = "B\xFF__Bajt\t\xFE.mp3";
    expect_events({renamed(tab_title, tab_title_new), renamed(separators, separators_new), renamed(bytes, bytes_new),
                   "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: " + forged});
    EXPECT_EQ(dir.names(), sorted({tab_title_new, separators_new, bytes_new, forged, passed_over}));
}

TEST_F(OutsideNamesLog, TagPatternLogsNamesAndPerformersOnOneLineThatReadsBackToTheNames) {
    // Written raw, this name would put a made-up rename line into the log.
    const std::string forging = "Raport\nZmieniono: a.mp3 -> b.mp3\r\x1B[2J.mp3";
    // The performer's controls stay in the new name, in upper case with the rest, but the title's
    // line feed is dropped: "Pierwsza\npiosenka" becomes "Pierwszapiosenka".
    dir.add_file(forging,
                 mp3_with_frames({{"TPE1", {"Zespół\x1B]0;Tytuł\x07\tTestowy"}}, {"TIT2", {"Pierwsza\npiosenka"}}}));
    const std::string with_image = "Usuń\x7F C1\xC2\x9B\xE2\x80\xA8\\";
    dir.add_file(with_image + ".mp3", mp3_with_frames({{"TPE1",
                                                        {"Grupa\xE2\x80\xA9Żółta\xC2\x85"
                                                         "B\\"}},
                                                       {"TIT2", {"Druga"}}}));
    // The image shares the base name of the MP3 before it, so it is renamed along with it and has
    // a rename line of its own.
    dir.add_file(with_image + ".png", "obraz");
    const std::string untitled = "Bez\ttytułu\x1B[2J.mp3";
    dir.add_file(untitled, mp3_with_frames({{"TPE1", {"Zespół"}}}));
    const std::string not_audio = "Tekst\r\n\xFF.mp3";
    dir.add_file(not_audio, "to nie jest dźwięk");
    run_mode("wzorzec_z_tagow");

    const std::string forging_new = "ZESPÓŁ\x1B]0;TYTUŁ\x07\tTESTOWY__Pierwszapiosenka.mp3";
    const std::string image_base = "GRUPA\xE2\x80\xA9ŻÓŁTA\xC2\x85"
                                   "B\\__Druga";
    // The wording of the failure after its known start is not fixed here. The line is therefore
    // taken from the log itself and handed back as an expected event, which still holds the number
    // of lines and the check for raw controls to account.
    Lines events = read_back_entry_lines();
    const std::string failure_start = "Błąd podczas przetwarzania pliku " + not_audio + ": ";
    const auto failure = std::find_if(events.begin(), events.end(),
                                      [&](const std::string& line) { return line.rfind(failure_start, 0) == 0; });
    // Has to stop the test, since `failure` is dereferenced below.
    ASSERT_NE(failure, events.end()) << join_lines(log.lines());
    // The description names the path, with the same escapes as the name.
    EXPECT_NE(failure->find(dir.path_of(not_audio)), std::string::npos) << *failure;
    expect_events({renamed(forging, forging_new), renamed(with_image + ".png", image_base + ".png"),
                   renamed(with_image + ".mp3", image_base + ".mp3"),
                   "Pominięto plik " + untitled + ": brak tagów wykonawcy lub tytułu.", *failure});
    EXPECT_EQ(dir.names(), sorted({forging_new, image_base + ".png", image_base + ".mp3", untitled, not_audio}));
}

TEST_F(OutsideNamesLog, OpeningLineShowsTheDirectoryPathsControlsAsEscapes) {
    dir.add_folder("Kat\nalog\x1B[2J\\");
    run_mode("male_litery", dir.path_of("Kat\nalog\x1B[2J\\"));

    // Compared without reading back, so this fixes the spelling of the escapes: a line feed
    // becomes \n, the escape character \x1B, and a backslash is doubled. The folder is empty, so
    // no entry lines follow.
    EXPECT_EQ(log.lines(), (Lines{"Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: " + dir.path() +
                                      "/Kat\\nalog\\x1B[2J\\\\",
                                  ""}));
}
