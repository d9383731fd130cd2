// The listing snapshot: every entry, as bytes, nothing sorted or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/directory.hpp"
#include "core/fs_error.hpp"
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

    std::vector<std::string> names = renamer::Directory(dir.path()).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".ukryty", "Pie\xB6\xF1.mp3", "folder", "plik.mp3", "zerwany"}));
}

TEST(DirectoryListing, FailsWithTheSystemTextAndThePath) {
    const TempDir dir;
    const std::string missing = dir.path_of("nie-ma-takiego-katalogu");
    try {
        renamer::Directory(missing).list();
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
    const renamer::Directory katalog(later);  // a file in the way: ENOTDIR
    fs::remove(dir.path_of("plik"));
    fs::create_directories(later);
    errno = ENOENT;
    try {
        katalog.list();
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
    std::vector<std::string> names = renamer::Directory(dir.path()).list();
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
    std::vector<std::string> names = renamer::Directory(dir.path()).list();
    std::sort(names.begin(), names.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(names.size(), made.size());
    EXPECT_TRUE(names == made);
}

TEST(DirectoryListing, JoinsWithOneSeparator) {
    EXPECT_EQ(renamer::join_path("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/", "c"), "/c");
}

}  // namespace
