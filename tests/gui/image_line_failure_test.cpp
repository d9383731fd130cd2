// The log breaks right when the ID3 mode has moved a companion image and is
// writing its line: the image must not stay under a name that no line records.
#include <gtest/gtest.h>

#include "fault_fixture.hpp"

namespace {

class ImageLineFailure : public LogBreaksAtRename {};

TEST_F(ImageLineFailure, PutsTheImageBackAndLeavesTheSongAsItWas) {
    const std::string song = mp3_with_tags("Zespół", "Tytuł");
    dir.add_file("utwór.mp3", song);
    dir.add_file("utwór.png", "obraz");
    const auto before = dir.names();
    // The opening line is taken; the empty line waits in the pipe, and the
    // image's line cannot follow it.
    const std::string moved = run_breaking_log_at_rename("wzorzec_z_tagow", 1, {"ZESPÓŁ__Tytu.png"});

    ASSERT_EQ(moved, "ZESPÓŁ__Tytu.png") << "the image was never moved";
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.content_of("utwór.png"), "obraz");
    EXPECT_EQ(dir.content_of("utwór.mp3"), song);
    expect_failed_run(system_text(EPIPE));
}

}  // namespace
