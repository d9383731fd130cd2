// The listing snapshot: every entry, as bytes, nothing sorted or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/directory.hpp"
#include "core/fs_error.hpp"

namespace fs = std::filesystem;

namespace {

TEST(DirectoryListing, ListsEveryKindOfEntryButTheDotEntries) {
    std::string dir = (fs::temp_directory_path() / "listing-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::ofstream(dir + "/plik.mp3");
    std::ofstream(dir + "/.ukryty");
    std::ofstream(dir + "/Pie\xB6\xF1.mp3");
    fs::create_directory(dir + "/folder");
    std::ofstream(dir + "/folder/wewnątrz");
    fs::create_symlink("brak", dir + "/zerwany");

    std::vector<std::string> names = renamer::Directory(dir).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".ukryty", "Pie\xB6\xF1.mp3", "folder", "plik.mp3", "zerwany"}));
    fs::remove_all(dir);
}

TEST(DirectoryListing, FailsWithTheSystemTextAndThePath) {
    const std::string missing = (fs::temp_directory_path() / "nie-ma-takiego-katalogu-987").string();
    try {
        renamer::Directory(missing).list();
        FAIL() << "listed a missing directory";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_EQ(std::string(e.what()), "No such file or directory: '" + missing + "'");
    }
}

TEST(DirectoryListing, JoinsWithOneSeparator) {
    EXPECT_EQ(renamer::join_path("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(renamer::join_path("/", "c"), "/c");
}

}  // namespace
