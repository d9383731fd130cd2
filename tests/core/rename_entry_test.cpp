// rename_entry renames inside one directory and never replaces another entry.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/directory.hpp"
#include "core/fs_error.hpp"
#include "core/rename_entry.hpp"

namespace fs = std::filesystem;

namespace {

// Every test gets a new fixture and so a directory of its own; tests may use the same short names
// without meeting each other's files.
class RenameEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's in place, so it needs a buffer it may change;
        // `dir` is set only once the directory exists.
        std::string pattern = (fs::temp_directory_path() / "rename-entry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the link tests need no
    // clean-up of their own.
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& content) const {
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // the next step looks at the file.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    // A missing file reads as an empty string, and a link is followed to its target; use present()
    // to ask whether the entry itself is there.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool present(const std::string& name) const {
        struct stat info;
        // lstat and not stat: a link whose target is missing still holds its name and must count
        // as present.
        return lstat(path(name).c_str(), &info) == 0;
    }
    // The failure's error number, or 0 when the rename succeeded.
    int rename_error(const std::string& from, const std::string& to) const {
        try {
            // A new Directory for each call, so nothing learned in an earlier rename can decide
            // this one. Exceptions other than FsError pass through and fail the test.
            renamer::rename_entry(renamer::Directory(dir), from, to);
            return 0;
        } catch (const renamer::FsError& e) {
            return e.error_number();
        }
    }

    std::string dir;
};

TEST_F(RenameEntry, RenamesAndKeepsTheContent) {
    write("stara.mp3", "treść");
    EXPECT_EQ(rename_error("stara.mp3", "nowa.mp3"), 0);
    EXPECT_FALSE(present("stara.mp3"));
    EXPECT_EQ(read("nowa.mp3"), "treść");
}

TEST_F(RenameEntry, RefusesANameHeldByAnyKindOfEntryAndChangesNothing) {
    write("a.mp3", "A");
    write("plik", "B");
    fs::create_directory(path("folder"));
    // The target does not exist, so a check that followed the link would take the name for free.
    fs::create_symlink("nie-ma-takiego", path("zerwany"));
    for (const char* holder : {"plik", "folder", "zerwany"}) {
        EXPECT_EQ(rename_error("a.mp3", holder), EEXIST) << holder;
        EXPECT_EQ(read("a.mp3"), "A");
    }
    EXPECT_EQ(read("plik"), "B");
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_TRUE(fs::is_symlink(path("zerwany")));
}

TEST_F(RenameEntry, FailureTextGivesTheSystemDescriptionAndBothPaths) {
    write("a", "A");
    write("b", "B");
    try {
        renamer::rename_entry(renamer::Directory(dir), "a", "b");
        FAIL() << "the rename replaced an entry";
    } catch (const renamer::FsError& e) {
        // The text carries the full paths, directory included, and not the bare names handed to
        // rename_entry.
        EXPECT_EQ(std::string(e.what()), "File exists: '" + path("a") + "' -> '" + path("b") + "'");
    }
}

TEST_F(RenameEntry, IdenticalNameSucceedsWithNothingChangedOrFailsWhenAbsent) {
    write("ten sam", "X");
    EXPECT_EQ(rename_error("ten sam", "ten sam"), 0);
    EXPECT_EQ(read("ten sam"), "X");
    // Equal names are no shortcut to success: the entry still has to exist.
    EXPECT_EQ(rename_error("brak", "brak"), ENOENT);
}

// Two hard links of one file are two entries: a rename between them would do
// nothing, and whatever the other name holds must not be replaced.
TEST_F(RenameEntry, RefusesTheNameOfAnotherLinkOfTheSameFile) {
    write("Raport.TXT", "X");
    ASSERT_EQ(link(path("Raport.TXT").c_str(), path("raport.txt").c_str()), 0);
    struct Case {
        const char* what;
        bool listed_first;  // the other link is in the run's listing
    };
    // Both rounds use the same two links, so the second one also relies on the first having left
    // them alone.
    for (const Case c : {Case{"link in the listing", true}, Case{"link made after the listing", false}}) {
        const renamer::Directory katalog(dir);
        // Called for its effect and not its result: with it the object has already seen the other
        // link, without it the clash has to be found at the rename.
        if (c.listed_first) katalog.list();
        try {
            renamer::rename_entry(katalog, "Raport.TXT", "raport.txt");
            ADD_FAILURE() << c.what << ": reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(e.error_number(), EEXIST) << c.what;
            EXPECT_EQ(std::string(e.what()), std::strerror(EEXIST) + std::string(": '") + path("Raport.TXT") +
                                                 "' -> '" + path("raport.txt") + "'");
        }
        // A new Directory reads the names afresh instead of asking `katalog`, which may remember
        // them.
        EXPECT_EQ(renamer::Directory(dir).list().size(), 2u) << c.what << ": a name went, or a temporary one stayed";
        EXPECT_TRUE(present("Raport.TXT") && present("raport.txt")) << c.what;
        EXPECT_EQ(read("raport.txt"), "X");
    }
}

// A name that the run gave, or that its listing held and the run renamed
// away, is known as it is now: taken by another entry, or free again.
TEST_F(RenameEntry, KnowsTheNamesTheRunGaveAndFreed) {
    write("a", "A");
    write("b", "B");
    const renamer::Directory katalog(dir);
    katalog.list();
    renamer::rename_entry(katalog, "a", "c");
    EXPECT_TRUE(katalog.knows_name("c"));
    EXPECT_FALSE(katalog.knows_name("a"));
    // The second argument is the entry that asks: "c" is taken as seen from "b", but not as seen
    // from "c" itself.
    EXPECT_TRUE(katalog.holds_other_entry("c", "b"));
    EXPECT_FALSE(katalog.holds_other_entry("c", "c"));
    EXPECT_THROW(renamer::rename_entry(katalog, "b", "c"), renamer::FsError);
    // "a" was in the listing but became free when its entry moved to "c", so "b" may take it; the
    // contents then show "B" under "a" and "A" under "c".
    renamer::rename_entry(katalog, "b", "a");
    EXPECT_EQ(read("a"), "B");
    EXPECT_EQ(read("c"), "A");
}

TEST_F(RenameEntry, RenamesALinkItselfAndLeavesItsTarget) {
    write("cel", "T");
    fs::create_symlink("cel", path("link"));
    fs::create_symlink("brak", path("zerwany"));
    EXPECT_EQ(rename_error("link", "LINK"), 0);
    // The source is a link to nothing, so looking it up through its target would wrongly end in
    // ENOENT.
    EXPECT_EQ(rename_error("zerwany", "ZERWANY"), 0);
    EXPECT_EQ(fs::read_symlink(path("LINK")), "cel");
    EXPECT_EQ(fs::read_symlink(path("ZERWANY")), "brak");
    EXPECT_EQ(read("cel"), "T");
}

TEST_F(RenameEntry, FailsForAVanishedEntryAndForANameWithASeparator) {
    write("a", "A");
    EXPECT_EQ(rename_error("zniknal", "nowy"), ENOENT);
    EXPECT_EQ(rename_error("a", "../a"), EINVAL);
    // ".." holds no separator and is refused all the same, with the same error number.
    EXPECT_EQ(rename_error("a", ".."), EINVAL);
    EXPECT_EQ(read("a"), "A");
}

TEST_F(RenameEntry, KeepsInvalidUtf8BytesOfTheNewName) {
    write("a", "A");
    EXPECT_EQ(rename_error("a", "Pie\xB6\xF1.mp3"), 0);
    // Comparing the whole listing shows three things at once: the bytes came through unchanged,
    // the old name is gone and nothing else was left behind.
    EXPECT_EQ(renamer::Directory(dir).list(), std::vector<std::string>{"Pie\xB6\xF1.mp3"});
}

TEST_F(RenameEntry, FailsOnAReadOnlyVolumeAndChangesNothing) {
    write("a", "A");
    // The mount point lies beside `dir` and not in it, so TearDown does not remove it; the test
    // has to do so itself on each way out.
    const std::string mount_point = dir + "-ro";
    fs::create_directory(mount_point);
    if (mount(dir.c_str(), mount_point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fs::remove(mount_point);
        GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno) << "); read-only case not run";
    }
    // Linux does not apply MS_RDONLY when a bind mount is first made, so a second call has to
    // remount it read-only.
    const bool read_only =
        mount(nullptr, mount_point.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    // The outcome is only noted here and checked after the unmount, since a skip or fatal check in
    // between would leave the mount behind. It stays 0 if the rename succeeds, which the later
    // check for EROFS reports.
    int error = 0;
    if (read_only) {
        try {
            renamer::rename_entry(renamer::Directory(mount_point), "a", "b");
        } catch (const renamer::FsError& e) {
            error = e.error_number();
        }
    }
    // Unmount first: a directory that is still a mount point cannot be removed.
    umount(mount_point.c_str());
    fs::remove(mount_point);
    if (!read_only) GTEST_SKIP() << "cannot remount read-only here; read-only case not run";
    EXPECT_EQ(error, EROFS);
    // Read through the original path, which shows the same files as the mount did.
    EXPECT_EQ(read("a"), "A");
    EXPECT_FALSE(present("b"));
}

}  // namespace
