// The log breaks right when the ID3 mode has moved a companion image and is
// writing its line: the image must not stay under a name that no line records.
#include <gtest/gtest.h>

#include <thread>

#include "fault_fixture.hpp"
#include "one_line_at_a_time_log.hpp"

namespace {

class ImageLineFailure : public FaultRun {};

TEST_F(ImageLineFailure, PutsTheImageBackAndLeavesTheSongAsItWas) {
    const std::string song = mp3_with_tags("Zespół", "Tytuł");
    dir.add_file("utwór.mp3", song);
    dir.add_file("utwór.png", "obraz");
    const auto before = dir.names();
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    const RenameWatch renames(dir.path());
    ASSERT_TRUE(renames.ready());
    log_to(stepped.write_fd());
    std::string moved;
    std::thread reader([&] {
        std::string opening_line;
        stepped.take_line(opening_line);
        // The empty line waits in the pipe; the image's line cannot follow it.
        moved = renames.wait_for_rename_to({"ZESPÓŁ__Tytu.png"});
        stepped.close_reader();
    });
    run_mode("wzorzec_z_tagow");
    stepped.close_writer();
    reader.join();

    ASSERT_EQ(moved, "ZESPÓŁ__Tytu.png") << "the image was never moved";
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.content_of("utwór.png"), "obraz");
    EXPECT_EQ(dir.content_of("utwór.mp3"), song);
    expect_failed_run(system_text(EPIPE));
}

}  // namespace
