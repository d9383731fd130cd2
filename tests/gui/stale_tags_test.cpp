// The ID3 mode reads tags ahead of the renames. A file replaced after it was
// read ahead and before its turn is named from what it holds at its turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/inotify.h>
#include <thread>

#include "fault_fixture.hpp"
#include "one_line_at_a_time_log.hpp"

namespace {

class TagsReadAhead : public FaultRun {};

TEST_F(TagsReadAhead, AFileReplacedBeforeItsTurnIsNamedFromItsNewTags) {
    dir.add_file("a.mp3", mp3_with_tags("Pierwszy", "Raz"));
    dir.add_file("b.mp3", mp3_with_tags("Pierwszy", "Dwa"));
    const std::vector<std::string> order = dir.listing();
    ASSERT_EQ(order.size(), 2u);
    const std::string& later = order[1];
    const std::string replacement = mp3_with_tags("Zamiennik", "Nowy");
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    const RenameWatch reads(dir.path(), IN_CLOSE_NOWRITE);
    ASSERT_TRUE(reads.ready());
    log_to(stepped.write_fd());
    std::string read_ahead;
    std::thread reader([&] {
        std::string line;
        stepped.take_line(line);
        // The run now waits to write its lines for the earlier file, while
        // the later one has been read ahead of its turn.
        read_ahead = reads.wait_for_rename_to({later});
        const std::string staged = dir.add_file("nowy.tmp", replacement);
        std::rename(staged.c_str(), dir.path_of(later).c_str());
        while (stepped.take_line(line)) {
        }
    });
    run_mode("wzorzec_z_tagow");
    stepped.close_writer();
    reader.join();

    ASSERT_EQ(read_ahead, later);
    const std::string earlier_new = order[0] == "a.mp3" ? "PIERWSZY__Raz.mp3" : "PIERWSZY__Dwa.mp3";
    EXPECT_EQ(dir.names(), sorted({earlier_new, "ZAMIENNIK__Nowy.mp3"}));
    EXPECT_EQ(dir.content_of("ZAMIENNIK__Nowy.mp3"), replacement);
    expect_completed_run(2);
}

}  // namespace
