// The listing snapshot: every entry, as bytes, nothing sorted or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

TEST(DirectoryListing, ListsEveryKindOfEntryButTheDotEntries) {
    const TempDir dir;
    dir.add_file("plik.mp3");
    dir.add_file(".ukryty");
    dir.add_file("Pie\xB6\xF1.mp3");
    dir.add_folder("folder");
    dir.add_file("folder/wewnątrz");
    dir.add_symlink("zerwany", "brak");

    std::vector<std::string> names = renamer::Directory(dir.path(), renamer::open_descriptor_volume).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".ukryty", "Pie\xB6\xF1.mp3", "folder", "plik.mp3", "zerwany"}));
}

TEST(DirectoryListing, FailsWithTheSystemTextAndThePath) {
    const TempDir dir;
    const std::string missing = dir.path_of("nie-ma-takiego-katalogu");
    try {
        renamer::Directory(missing, renamer::open_descriptor_volume).list();
        FAIL() << "listed a missing directory";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_EQ(std::string(e.what()), "No such file or directory: '" + missing + "'");
    }
}

// The run's directory is the one opened at its start: one made under the
// path since is not listed, and the failure is the open's, not whatever
// errno holds by the time of the listing.
TEST(DirectoryListing, FailsWithTheOpensErrorWhenTheDirectoryIsMadeSince) {
    const TempDir dir;
    dir.add_file("plik");
    const std::string later = dir.path_of("plik/utworzony-potem");
    const renamer::Directory directory(later, renamer::open_descriptor_volume);  // a file in the way: ENOTDIR
    fs::remove(dir.path_of("plik"));
    fs::create_directories(later);
    errno = ENOENT;
    try {
        directory.list();
        FAIL() << "listed a directory that was missing at the open";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOTDIR);
        EXPECT_EQ(std::string(e.what()), "Not a directory: '" + later + "'");
    }
}

// Only "." and ".." are left out: names that merely begin with dots stay.
TEST(DirectoryListing, KeepsNamesThatBeginWithDots) {
    const TempDir dir;
    for (const char* name : {"...", "..ukryty", ".a", "a.."}) dir.add_file(name);
    std::vector<std::string> names = renamer::Directory(dir.path(), renamer::open_descriptor_volume).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"...", "..ukryty", ".a", "a.."}));
}

// More names than one read of the kernel's records holds: none is lost
// between reads.
TEST(DirectoryListing, ListsEveryNameOfAFolderLargerThanOneRead) {
    const TempDir dir;
    std::vector<std::string> made;
    for (int i = 0; i < 3000; ++i) {
        std::string name = std::to_string(i);
        name.resize(200, 'x');
        dir.add_file(name);
        made.push_back(name);
    }
    std::vector<std::string> names = renamer::Directory(dir.path(), renamer::open_descriptor_volume).list();
    std::sort(names.begin(), names.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(names.size(), made.size());
    EXPECT_TRUE(names == made);
}

// A FIFO is opened without waiting for a writer (or refused at once): a
// reader that waited would stop the run. A writer comes after a few seconds
// in any case, so that a reader that waits fails here instead of hanging.
TEST(DirectoryOpenForReading, ReturnsAtOnceForAFifo) {
    const TempDir dir;
    ASSERT_EQ(mkfifo(dir.path_of("rura").c_str(), 0600), 0);
    std::atomic<bool> done{false}, writer_came{false};
    std::thread writer([&] {
        for (int waited = 0; waited < 300 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        writer_came = true;
        const int fd = open(dir.path_of("rura").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) close(fd);
    });
    const renamer::Directory directory(dir.path(), renamer::open_descriptor_volume);
    struct stat info;
    renamer::OpenedFile opened;
    directory.open_for_reading("rura", opened, info);
    EXPECT_FALSE(opened.is_open()) << "a FIFO is no regular file, so it is not opened";
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    done = true;
    writer.join();
    EXPECT_FALSE(writer_came) << "the open waited for a writer";
}

TEST(DirectoryListing, JoinsWithOneSeparator) {
    EXPECT_EQ(renamer::join_path("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/", "c"), "/c");
}

}  // namespace
