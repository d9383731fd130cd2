// The bracketed-performer mode run end to end over real temporary directories.
#include <gtest/gtest.h>

#include <map>

#include "run_fixture.hpp"

using Kind = ShownDialog::Kind;
using Lines = std::vector<std::string>;

// Covers the mode that builds a name from a bracketed performer and the text after it, checking
// the log, the names on disk, file contents, status line and closing dialog of each scenario.
// Tests first fill the temporary directory, then derive the expected lines from its listing, and
// only then call run_mode. That order matters, because the file system decides in which order
// entries are met and the run changes the names. A failed or skipped entry does not stop a run, so
// a completed run may report fewer renames than entries.
class PerformerModeRun : public RunFixture {};

TEST_F(PerformerModeRun, RenamesOneFileAndReportsTheCount) {
    dir.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", "audio");
    run_mode("wzorzec_wykonawcy");

    EXPECT_EQ(log.lines(), (Lines{"Rozpoczynam zmianę nazw w katalogu: " + dir.path(), "",
                                  "Zmieniono: 087 [Zespół Testowy] Pierwsza piosenka.mp3 -> "
                                  "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"}));
    EXPECT_EQ(dir.names(), Lines{"ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"});
    // The content shows that the file was moved under its new name, not created anew.
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"), "audio");
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 1 plików."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
    EXPECT_EQ(last_dialog(), (ShownDialog{Kind::information, QStringLiteral("Zakończono"),
                                          QStringLiteral("Zakończono zmianę nazw. Zmieniono 1 plików.")}));
}

// The image and the file ending in .MP3 are passed over without a log line, so neither appears in
// the expected map: the extension is matched in lower case only. Of the rest, two are skipped for
// lacking brackets, one fails on a taken name and two are renamed, which gives the count of 2.
TEST_F(PerformerModeRun, PassesOverSkipsRenamesAndFailsEachEntryOnItsOwn) {
    dir.add_file("[Zespół] Piosenka.mp3", "1");
    dir.add_file("[Zespół] Okładka.png");
    dir.add_file("[Zespół] Głośno.MP3");
    dir.add_file("088 Zespół - Bez nawiasów.mp3");
    dir.add_file("[Inny] Zajęty.mp3", "2");
    dir.add_file("INNY__Zajęty.mp3", "held");
    // A folder with a matching name is renamed like a file. The entry inside it moves along but is
    // not visited, as it gets no line of its own.
    dir.add_folder("[Zespół Testowy] Katalog.mp3");
    dir.add_file("[Zespół Testowy] Katalog.mp3/wewnątrz.mp3");
    const Lines expected = dir.in_listing_order({
        {"[Zespół] Piosenka.mp3", "Zmieniono: [Zespół] Piosenka.mp3 -> ZESPÓŁ__Piosenka.mp3"},
        {"088 Zespół - Bez nawiasów.mp3",
         "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: 088 Zespół - Bez nawiasów.mp3"},
        {"INNY__Zajęty.mp3", "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: INNY__Zajęty.mp3"},
        {"[Inny] Zajęty.mp3", "Błąd podczas zmiany nazwy pliku [Inny] Zajęty.mp3: File exists: '" +
                                  dir.path_of("[Inny] Zajęty.mp3") + "' -> '" + dir.path_of("INNY__Zajęty.mp3") + "'"},
        {"[Zespół Testowy] Katalog.mp3", "Zmieniono: [Zespół Testowy] Katalog.mp3 -> ZESPÓŁ_TESTOWY__Katalog.mp3"},
    });
    run_mode("wzorzec_wykonawcy");

    EXPECT_EQ(entry_lines(), expected) << join_lines(log.lines());
    // names() is sorted by bytes: digits come before capitals and capitals before the bracket, and
    // ZESPÓŁ_TESTOWY precedes ZESPÓŁ__Piosenka because T is lower than the underscore.
    EXPECT_EQ(dir.names(),
              (Lines{"088 Zespół - Bez nawiasów.mp3", "INNY__Zajęty.mp3", "ZESPÓŁ_TESTOWY__Katalog.mp3",
                     "ZESPÓŁ__Piosenka.mp3", "[Inny] Zajęty.mp3", "[Zespół] Głośno.MP3", "[Zespół] Okładka.png"}));
    // Both files keep their content, so the failed rename neither overwrote the holder of the name
    // nor lost the file that wanted it.
    EXPECT_EQ(dir.content_of("INNY__Zajęty.mp3"), "held");
    EXPECT_EQ(dir.content_of("[Inny] Zajęty.mp3"), "2");
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Katalog.mp3/wewnątrz.mp3"), "");
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 2 plików."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
}

TEST_F(PerformerModeRun, OfTwoEntriesWithOneNewNameTheSecondFailsAndKeepsItsName) {
    dir.add_file("01 [Zespół Testowy] Piosenka.mp3", "pierwsza");
    dir.add_file("02 [Zespół Testowy] Piosenka.mp3", "druga");
    // Read before the run, as whichever entry is listed first takes the name. The checks below
    // follow that order instead of assuming that 01 comes first.
    const Lines order = dir.listing();
    run_mode("wzorzec_wykonawcy");

    const std::string& first = order[0];
    const std::string& second = order[1];
    EXPECT_EQ(entry_lines(),
              (Lines{"Zmieniono: " + first + " -> ZESPÓŁ_TESTOWY__Piosenka.mp3",
                     "Błąd podczas zmiany nazwy pliku " + second + ": File exists: '" + dir.path_of(second) + "' -> '" +
                         dir.path_of("ZESPÓŁ_TESTOWY__Piosenka.mp3") + "'"}));
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Piosenka.mp3"), first.starts_with("01") ? "pierwsza" : "druga");
    EXPECT_EQ(dir.content_of(second), second.starts_with("01") ? "pierwsza" : "druga");
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 1 plików."));
}

TEST_F(PerformerModeRun, ARunWithoutMp3EntriesLogsOnlyItsOpeningAndReportsZero) {
    dir.add_file("okładka.png");
    dir.add_file(".ukryty");
    run_mode("wzorzec_wykonawcy");
    // The opening consists of the announcement and an empty line, and it is logged even when no
    // entry follows.
    EXPECT_EQ(log.lines(), (Lines{"Rozpoczynam zmianę nazw w katalogu: " + dir.path(), ""}));
    EXPECT_EQ(last_dialog(), (ShownDialog{Kind::information, QStringLiteral("Zakończono"),
                                          QStringLiteral("Zakończono zmianę nazw. Zmieniono 0 plików.")}));
}

TEST_F(PerformerModeRun, KeepsInvalidUtf8BytesInTheNewNameAndTheLog) {
    // These bytes do not form valid UTF-8. The letters of the performer are still put in capitals,
    // while the stray bytes have to stay as they are, on disk and in the log; a conversion through
    // a Unicode string could replace them.
    dir.add_file("[Zesp\xF3\xB3] Pie\xB6\xF1.mp3", "x");
    run_mode("wzorzec_wykonawcy");
    EXPECT_EQ(entry_lines(), Lines{"Zmieniono: [Zesp\xF3\xB3] Pie\xB6\xF1.mp3 -> ZESP\xF3\xB3__Pie\xB6\xF1.mp3"});
    EXPECT_EQ(dir.names(), Lines{"ZESP\xF3\xB3__Pie\xB6\xF1.mp3"});
}

// Each wanted name is held by something other than a regular file: a folder, and a link whose
// target does not exist. A check that follows links would take the second name for free. Both
// holders end in .mp3 themselves, so they are met as entries too and skipped.
TEST_F(PerformerModeRun, EveryRenameFailingStillCompletesInGreenWithZero) {
    dir.add_file("[A] x.mp3");
    dir.add_folder("A__x.mp3");
    dir.add_file("[B] y.mp3");
    dir.add_symlink("B__y.mp3", "brak");
    const auto failure = [&](const std::string& from, const std::string& to) {
        return "Błąd podczas zmiany nazwy pliku " + from + ": File exists: '" + dir.path_of(from) + "' -> '" +
               dir.path_of(to) + "'";
    };
    const Lines expected = dir.in_listing_order({
        {"[A] x.mp3", failure("[A] x.mp3", "A__x.mp3")},
        {"A__x.mp3", "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: A__x.mp3"},
        {"[B] y.mp3", failure("[B] y.mp3", "B__y.mp3")},
        {"B__y.mp3", "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: B__y.mp3"},
    });
    run_mode("wzorzec_wykonawcy");
    EXPECT_EQ(entry_lines(), expected);
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 0 plików."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
    // Failures of single entries do not make the run a failed one, so the dialog is still an
    // information.
    EXPECT_EQ(last_dialog().kind, Kind::information);
}
