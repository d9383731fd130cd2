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
// path since is not listed, and the failure is the open's.
TEST(DirectoryListing, FailsWithTheOpensErrorWhenTheDirectoryIsMadeSince) {
    const TempDir dir;
    const std::string later = dir.path_of("utworzony-potem");
    const renamer::Directory katalog(later);
    fs::create_directory(later);
    try {
        katalog.list();
        FAIL() << "listed a directory that was missing at the open";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_EQ(std::string(e.what()), "No such file or directory: '" + later + "'");
    }
}

TEST(DirectoryListing, JoinsWithOneSeparator) {
    EXPECT_EQ(renamer::join_path("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/", "c"), "/c");
}

}  // namespace
