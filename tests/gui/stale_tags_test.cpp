// The ID3 mode reads tags ahead of the renames. A file replaced after it was
// read ahead and before its turn is named from what it holds at its turn, on
// volumes whose change times cannot tell a rewrite too.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "../volumes/mounted_volume.hpp"
#include "core/fs/directory.hpp"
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

// Whether `name` of `dir` is read and closed within a few seconds: a read
// ahead comes at once, while a read at its turn never comes while the run
// waits for its log.
bool read_within_seconds(const std::string& dir, const std::string& name) {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CLOSE_NOWRITE) < 0) return false;
    alignas(inotify_event) char events[4096];
    bool seen = false;
    for (pollfd ready{fd, POLLIN, 0}; !seen && poll(&ready, 1, 3000) > 0;) {
        const ssize_t n = read(fd, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && name == event->name) seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(fd);
    return seen;
}

// `content` written over the file's bytes in place: same file, same size.
void rewrite_in_place(const std::string& path, const std::string& content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    close(fd);
}

class TagsReadAheadOnVolume : public FaultRun, public ::testing::WithParamInterface<MountedVolume::Kind> {};

// FAT through fusefat keeps no times, exFAT keeps them to 2 seconds: the
// rewrite leaves the file's identity as it was.
TEST_P(TagsReadAheadOnVolume, AFileRewrittenInPlaceBeforeItsTurnIsNamedFromItsNewTags) {
    std::string why_not;
    const std::unique_ptr<MountedVolume> volume = MountedVolume::mount(GetParam(), why_not);
    if (!volume) GTEST_SKIP() << MountedVolume::name_of(GetParam()) << " volume not made here: " << why_not;
    volume->add_file("a.mp3", mp3_with_tags("Pierwszy", "Raz"));
    volume->add_file("b.mp3", mp3_with_tags("Pierwszy", "Dwa"));
    const std::vector<std::string> order = renamer::Directory(volume->path(), renamer::open_descriptor_volume).list();
    ASSERT_EQ(order.size(), 2u);
    const std::string later = order[1];
    const std::string rewritten = mp3_with_tags("Zamienny", later == "a.mp3" ? "Raz" : "Dwa");
    ASSERT_EQ(rewritten.size(), volume->content_of(later).size());
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    log_to(stepped.write_fd());
    std::thread writer([&] {
        std::string line;
        stepped.take_line(line);
        // The run now waits to write its lines for the earlier file; the
        // later one is read ahead by now where it is read ahead at all.
        read_within_seconds(volume->path(), later);
        rewrite_in_place(volume->path_of(later), rewritten);
        while (stepped.take_line(line)) {
        }
    });
    run_mode(option_of(Mode::id3_tags), volume->path());
    stepped.close_writer();
    writer.join();

    const std::string earlier_new = later == "b.mp3" ? "PIERWSZY__Raz.mp3" : "PIERWSZY__Dwa.mp3";
    const std::string later_new = later == "b.mp3" ? "ZAMIENNY__Dwa.mp3" : "ZAMIENNY__Raz.mp3";
    EXPECT_EQ(volume->names(), sorted({earlier_new, later_new}));
    expect_completed_run(2);
}

INSTANTIATE_TEST_SUITE_P(FatAndExFat, TagsReadAheadOnVolume,
                         ::testing::Values(MountedVolume::Kind::fat, MountedVolume::Kind::exfat),
                         [](const auto& info) { return std::string(MountedVolume::name_of(info.param)); });

}  // namespace
