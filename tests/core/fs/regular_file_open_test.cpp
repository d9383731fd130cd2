// Opening an entry for reading only where it is a regular file: an entry the
// listing showed as one is opened at once, links refused; any other is
// located first and reopened through the kernel's /proc. Whatever happens to
// the name between the listing and the open, what is opened for reading is a
// regular file, its status is that file's, and a link never leads the open to
// a FIFO or a device.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "fake_volume.hpp"
#include "temp_dir.hpp"

namespace {

std::string content_of(renamer::OpenedFile& file) {
    std::string content;
    char buffer[256];
    std::size_t got = 0;
    while (file.bytes().read_at(buffer, sizeof buffer, static_cast<off_t>(content.size()), got) == 0 && got > 0)
        content.append(buffer, got);
    return content;
}

// Tells whether the node at a path (itself, not where a link leads) was opened.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (!fd_.is_open() || inotify_add_watch(fd_.get(), path.c_str(), IN_OPEN | IN_DONT_FOLLOW) < 0)
            throw std::runtime_error("cannot watch " + path);
    }
    bool opened() const {
        char events[4096];
        return read(fd_.get(), events, sizeof events) > 0;
    }

private:
    renamer::FileDescriptor fd_;
};

// A character device that acts on nothing (the null device's numbers), made
// in the test's folder; false where that cannot be done or such a device
// cannot be opened there (not root, a volume mounted nodev).
bool make_device(const std::string& path) {
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) return false;
    const renamer::FileDescriptor probe(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return probe.is_open();
}

enum class Special { none, fifo, device };

struct OpenCase {
    const char* what;
    Special special;                                  // the node "special", made before the listing
    std::function<void(const TempDir&)> at_listing;   // makes "x"
    std::function<void(const TempDir&)> before_open;  // what another process does then
    bool opened;
    std::string content;  // read from the opened file
    int error = 0;        // the errno of the failure, where the open fails
    // A FIFO put at the name since the listing is opened (without waiting)
    // and then refused: the one thing the direct open admits.
    bool fifo_at_x_opened = false;
};

void replace_with_link(const TempDir& dir, const std::string& target) {
    unlink(dir.path_of("x").c_str());
    dir.add_symlink("x", target);
}

const std::vector<OpenCase>& open_cases() {
    static const std::vector<OpenCase> cases = {
        {"a regular file", Special::none, [](const TempDir& d) { d.add_file("x", "treść"); }, nullptr, true, "treść"},
        {"a link to a regular file", Special::none,
         [](const TempDir& d) {
             d.add_file("cel", "cel");
             d.add_symlink("x", "cel");
         },
         nullptr, true, "cel"},
        {"a FIFO", Special::none, [](const TempDir& d) { mkfifo(d.path_of("x").c_str(), 0600); }, nullptr, false, ""},
        {"a link to a FIFO", Special::fifo, [](const TempDir& d) { d.add_symlink("x", "special"); }, nullptr, false, ""},
        {"a link to a device", Special::device, [](const TempDir& d) { d.add_symlink("x", "special"); }, nullptr, false,
         ""},
        {"a dangling link", Special::none, [](const TempDir& d) { d.add_symlink("x", "brak"); }, nullptr, false, "",
         ENOENT},
        {"a file swapped for a link to a file since the listing", Special::none,
         [](const TempDir& d) {
             d.add_file("x", "stara");
             d.add_file("cel", "cel");
         },
         [](const TempDir& d) { replace_with_link(d, "cel"); }, true, "cel"},
        {"a file swapped for a link to a FIFO since the listing", Special::fifo,
         [](const TempDir& d) { d.add_file("x", "stara"); }, [](const TempDir& d) { replace_with_link(d, "special"); },
         false, ""},
        {"a file swapped for a link to a device since the listing", Special::device,
         [](const TempDir& d) { d.add_file("x", "stara"); }, [](const TempDir& d) { replace_with_link(d, "special"); },
         false, ""},
        {"a file swapped for a FIFO since the listing", Special::none, [](const TempDir& d) { d.add_file("x", "stara"); },
         [](const TempDir& d) {
             unlink(d.path_of("x").c_str());
             mkfifo(d.path_of("x").c_str(), 0600);
         },
         false, "", 0, true},
        {"a file swapped for a folder since the listing", Special::none,
         [](const TempDir& d) { d.add_file("x", "stara"); },
         [](const TempDir& d) {
             unlink(d.path_of("x").c_str());
             d.add_folder("x");
         },
         false, ""},
        {"a file replaced by another since the listing", Special::none,
         [](const TempDir& d) { d.add_file("x", "stara"); },
         [](const TempDir& d) {
             d.add_file("nowy", "nowa treść");
             rename(d.path_of("nowy").c_str(), d.path_of("x").c_str());
         },
         true, "nowa treść"},
        {"a file removed since the listing", Special::none, [](const TempDir& d) { d.add_file("x", "stara"); },
         [](const TempDir& d) { unlink(d.path_of("x").c_str()); }, false, "", ENOENT},
    };
    return cases;
}

TEST(RegularFileOpen, OpensOnlyARegularFileWhateverTheNameBecameSinceTheListing) {
    bool devices_tried = false;
    for (const OpenCase& c : open_cases()) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const std::string special = dir.path_of("special");
        if (c.special == Special::fifo) {
            ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
        }
        if (c.special == Special::device && !make_device(special)) continue;
        devices_tried = devices_tried || c.special == Special::device;
        c.at_listing(dir);
        const renamer::Directory directory(dir.path(), renamer::open_descriptor_volume);
        directory.list();
        if (c.before_open) c.before_open(dir);

        // Whatever FIFO the name leads to now is watched; a writer comes
        // after a few seconds, so that an open that waits fails the case.
        struct stat now;
        const bool fifo_at_x = stat(dir.path_of("x").c_str(), &now) == 0 && S_ISFIFO(now.st_mode);
        const std::string fifo = c.special == Special::fifo ? special : fifo_at_x ? dir.path_of("x") : "";
        std::optional<OpenWatch> watch;
        if (c.special != Special::none) watch.emplace(special);
        std::optional<OpenWatch> watch_x;
        if (fifo_at_x) watch_x.emplace(dir.path_of("x"));
        std::atomic<bool> done{false}, writer_came{false};
        std::thread writer([&] {
            for (int waited = 0; waited < 300 && !done && !fifo.empty(); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done || fifo.empty()) return;
            writer_came = true;
            const renamer::FileDescriptor unblock(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        });

        struct stat info;
        int error = 0;
        renamer::OpenedFile opened;
        try {
            directory.open_for_reading("x", opened, info);
        } catch (const renamer::FsError& e) {
            error = e.error_number();
        }
        done = true;
        writer.join();
        EXPECT_FALSE(writer_came) << "the open waited for a writer";
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(opened.is_open(), c.opened);
        if (watch) {
            EXPECT_FALSE(watch->opened()) << "the special node a link leads to was opened";
        }
        if (watch_x && !c.fifo_at_x_opened) {
            EXPECT_FALSE(watch_x->opened()) << "the FIFO was opened";
        }
        if (!c.opened) continue;
        EXPECT_EQ(content_of(opened), c.content);
        // Nothing changes the name after the open: what it leads to now is
        // the file opened.
        struct stat of_opened;
        ASSERT_EQ(stat(dir.path_of("x").c_str(), &of_opened), 0);
        EXPECT_TRUE(of_opened.st_dev == info.st_dev && of_opened.st_ino == info.st_ino)
            << "the status given is another file's than the one opened";
    }
    if (!devices_tried) std::printf("device cases skipped: no device node can be made and opened here (needs root)\n");
}

// The kind the listing gave reaches the open: an entry listed as a regular
// file, or one that came since the listing, is opened at once; a link, an
// entry of a kind the volume did not say, or any entry before the directory
// is listed, is located first.
TEST(RegularFileOpen, IsToldWhatTheListingShowed) {
    enum class Listing { after, before, none };  // of the directory, against the entry's making
    struct Case {
        const char* what;
        bool listing_tells_kinds;
        Listing listing;
        EntryType type;
        renamer::ListedKind expected;
    };
    const Case cases[] = {
        {"a file", true, Listing::after, EntryType::file, renamer::ListedKind::regular_file},
        {"a link", true, Listing::after, EntryType::symlink, renamer::ListedKind::other},
        {"a file on a volume whose listing tells no kinds", false, Listing::after, EntryType::file,
         renamer::ListedKind::other},
        {"a file made after the listing", true, Listing::before, EntryType::file, renamer::ListedKind::regular_file},
        {"a file in a directory not listed", true, Listing::none, EntryType::file, renamer::ListedKind::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeVolume volume(every_volume_kind().front());
        volume.lists_kinds = c.listing_tells_kinds;
        volume.add_file("cel", "treść");
        const auto add_x = [&] { volume.add("x", c.type, c.type == EntryType::file ? "treść" : "", "cel"); };
        if (c.listing != Listing::before) add_x();
        const renamer::Directory directory("/fake", [&volume](const std::string&) { return borrowed(volume); });
        if (c.listing != Listing::none) directory.list();
        if (c.listing == Listing::before) add_x();
        struct stat info;
        renamer::OpenedFile opened;
        directory.open_for_reading("x", opened, info);
        EXPECT_TRUE(opened.is_open());
        ASSERT_EQ(volume.journal().back().call, Call::open);
        EXPECT_EQ(volume.journal().back().listed, c.expected);
    }
}

// The false /proc of each scene below.
enum class FalseProc { folder_naming_a_file, folder_naming_a_fifo, another_process_descriptors };

// A helper process whose descriptors 3 to 255 all hold `decoy`, ready once
// it has written a byte; it waits until killed.
pid_t process_holding(const std::string& decoy) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t helper = fork();
    if (helper == 0) {
        const int held = open(decoy.c_str(), O_RDONLY);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != held && fd != ready[1]) dup2(held, fd);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte;
    const bool up = helper > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return up ? helper : -1;
}

// A /proc that is not the kernel's, as a user may make one in a mount
// namespace of their own, names another file or a FIFO for the descriptor
// that locates a file: a folder mounted over /proc, or the kernel's /proc
// with another process's descriptors mounted over the program's own. The
// located file must be read all the same, and a FIFO that a folder names
// never opened.
TEST(RegularFileOpen, ReadsTheLocatedFileUnderAProcThatIsNotTheKernels) {
    if (geteuid() != 0) GTEST_SKIP() << "a false /proc needs root in a mount namespace of its own";
    for (const FalseProc scene :
         {FalseProc::folder_naming_a_file, FalseProc::folder_naming_a_fifo, FalseProc::another_process_descriptors}) {
        SCOPED_TRACE(scene == FalseProc::folder_naming_a_file   ? "a folder over /proc naming another file"
                     : scene == FalseProc::folder_naming_a_fifo ? "a folder over /proc naming a FIFO"
                                                                : "another process's descriptors over the own");
        const TempDir dir, proc;
        dir.add_file("cel", "prawdziwa treść");
        dir.add_symlink("x", "cel");
        const std::string decoy = proc.path_of("decoy");
        if (scene == FalseProc::folder_naming_a_fifo) {
            ASSERT_EQ(mkfifo(decoy.c_str(), 0600), 0);
        } else {
            proc.add_file("decoy", "obca treść");
        }
        proc.add_folder("self");
        proc.add_folder("self/fd");
        for (int fd = 0; fd < 1024; ++fd) proc.add_symlink("self/fd/" + std::to_string(fd), decoy);

        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 77: the scene could not be staged here.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
            pid_t helper = -1;
            if (scene == FalseProc::another_process_descriptors) {
                helper = process_holding(decoy);
                const std::string own = "/proc/" + std::to_string(getpid()) + "/fd";
                const std::string others = "/proc/" + std::to_string(helper) + "/fd";
                if (helper < 0 || mount(others.c_str(), own.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
            } else if (mount(proc.path().c_str(), "/proc", nullptr, MS_BIND, nullptr) != 0) {
                _exit(77);
            }
            const auto outcome = [&] {
                const OpenWatch watch(decoy);
                const renamer::Directory directory(dir.path(), renamer::open_descriptor_volume);
                directory.list();
                struct stat info;
                renamer::OpenedFile opened;
                try {
                    directory.open_for_reading("x", opened, info);
                } catch (const std::exception&) {
                    return 3;
                }
                // Another process's descriptor is opened before it can be
                // told from the located one: only its content must not count.
                if (watch.opened() && scene != FalseProc::another_process_descriptors) return 4;
                if (!opened.is_open()) return 2;
                return content_of(opened) == "prawdziwa treść" ? 0 : 1;
            }();
            if (helper > 0) kill(helper, SIGKILL);
            _exit(outcome);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int result = WEXITSTATUS(status);
        if (result == 77) GTEST_SKIP() << "no mount namespace of its own could be had, or nothing mounted on /proc";
        EXPECT_NE(result, 1) << "read the file that the false /proc named";
        EXPECT_NE(result, 2) << "the located file was not opened";
        EXPECT_NE(result, 3) << "the open failed";
        EXPECT_NE(result, 4) << "the FIFO that the false /proc named was opened";
        EXPECT_EQ(result, 0);
    }
}

}  // namespace
