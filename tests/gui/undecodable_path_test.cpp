// A directory whose path is not valid UTF-8 reaches the window as the
// chooser's text, in which the undecodable bytes became U+FFFD. Such a choice
// is refused where it may stand for other bytes; a path that holds a real
// U+FFFD, with no such lookalike beside it, is used as it is.
#include <gtest/gtest.h>

#include <QFile>
#include <fstream>

#include "run_fixture.hpp"

namespace {

const std::string kUndecodable = "katalog\xFF";
// A cut-off sequence and a stray byte: a decoder may show them as one
// U+FFFD or as several.
const std::string kUndecodableRun = "katalog\xE2\x82\xFF.d";
const std::string kRealReplacement = "katalog\xEF\xBF\xBD";  // U+FFFD itself

struct FolderCase {
    const char* name;
    std::vector<std::string> folders;  // in the test's directory, each with one file
    std::string chosen;                // the folder the user picks
    bool refused;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

const FolderCase kFolderCases[] = {
    {"undecodable_beside_a_real_replacement_twin", {kUndecodable, kRealReplacement}, kUndecodable, true},
    {"undecodable_alone", {kUndecodable}, kUndecodable, true},
    {"undecodable_run_of_bytes", {kUndecodableRun}, kUndecodableRun, true},
    // Its text is the same as the undecodable folder's: with both there,
    // the choice cannot be told apart, and is refused as well.
    {"real_replacement_beside_an_undecodable_twin", {kUndecodable, kRealReplacement}, kRealReplacement, true},
    {"real_replacement_alone", {kRealReplacement}, kRealReplacement, false},
};

}  // namespace

class ChosenPathText : public RunFixture, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ChosenPathText, IsRefusedWhereItMayStandForOtherBytes) {
    const FolderCase& c = GetParam();
    for (const std::string& folder : c.folders) {
        dir.add_folder(folder);
        std::ofstream(dir.path_of(folder) + "/PLIK.TXT") << "plik";
    }
    // What the chooser gives for the folder picked: its path decoded as text.
    const QString shown = QFile::decodeName(QByteArray::fromStdString(dir.path_of(c.chosen)));
    ASSERT_TRUE(shown.contains(QChar(0xFFFD)));
    dialogs.directory_answers.push_back(shown);
    press_choose();

    if (c.refused) {
        EXPECT_EQ(last_dialog(),
                  (ShownDialog{ShownDialog::Kind::warning, QStringLiteral("Błąd"),
                               QStringLiteral("Nie można użyć tego katalogu: jego ścieżka zawiera bajty, które nie "
                                              "są tekstem UTF-8, więc okno wyboru nie podało jej wiernie. Zmień "
                                              "nazwę katalogu i wybierz go ponownie.")}));
        EXPECT_TRUE(selected_path(*window).isEmpty());
        EXPECT_EQ(status_colour_name(*window), QStringLiteral("blue"));
    } else {
        EXPECT_EQ(selected_path(*window), shown);
    }
    pick_option("male_litery");
    press_start();
    for (const std::string& folder : c.folders) {
        const bool renamed = !c.refused && folder == c.chosen;
        EXPECT_EQ(listing_of(dir.path_of(folder)), std::vector<std::string>{renamed ? "plik.txt" : "PLIK.TXT"})
            << "in " << (folder == kRealReplacement ? "the real U+FFFD folder" : "the undecodable folder");
    }
    if (c.refused) {
        EXPECT_TRUE(log.lines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(, ChosenPathText, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });
