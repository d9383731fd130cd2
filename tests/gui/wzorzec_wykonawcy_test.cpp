// The bracketed-performer mode run end to end over real temporary directories.
#include <gtest/gtest.h>

#include "run_fixture.hpp"

using Kind = ShownDialog::Kind;
using Lines = std::vector<std::string>;

class ArtistModeRun : public RunFixture {};

TEST_F(ArtistModeRun, RenamesOneFileAndReportsTheCount) {
    dir.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", "audio");
    run_mode("wzorzec_wykonawcy");

    EXPECT_EQ(log.lines(), (Lines{"Rozpoczynam zmianę nazw w katalogu: " + dir.path(), "",
                                  "Zmieniono: 087 [Zespół Testowy] Pierwsza piosenka.mp3 -> "
                                  "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"}));
    EXPECT_EQ(dir.names(), Lines{"ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"});
    EXPECT_EQ(dir.content_of("ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"), "audio");
    EXPECT_EQ(app->status_text(), QStringLiteral("Status: Zakończono! Zmieniono 1 plików."));
    EXPECT_EQ(app->status_colour(), QStringLiteral("green"));
    EXPECT_EQ(last_dialog(), (ShownDialog{Kind::information, QStringLiteral("Zakończono"),
                                          QStringLiteral("Zakończono zmianę nazw. Zmieniono 1 plików.")}));
}
