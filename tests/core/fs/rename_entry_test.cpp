// rename_entry renames inside one directory and never replaces another entry.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "core/fs/rename_entry.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Every test gets its own TempDir, fills it, renames through rename_error or rename_entry, then
// looks at the disk itself. Tests that need the error's text, or one Directory living across
// several steps, call rename_entry directly.
class RenameEntry : public ::testing::Test {
protected:
    // The failure's error number, or 0 when the rename succeeded.
    int rename_error(const std::string& from, const std::string& to) const {
        try {
            // A new Directory is built for each call, so nothing one call learnt about names can
            // reach the next.
            renamer::rename_entry(renamer::Directory(dir.path(), renamer::open_descriptor_volume), from, to);
            return 0;
        } catch (const renamer::FsError& e) {
            return e.error_number();
        }
    }

    TempDir dir;
};

TEST_F(RenameEntry, RenamesAndKeepsTheContent) {
    dir.add_file("stara.mp3", "treść");
    EXPECT_EQ(rename_error("stara.mp3", "nowa.mp3"), 0);
    EXPECT_FALSE(dir.holds("stara.mp3"));
    EXPECT_EQ(dir.content_of("nowa.mp3"), "treść");
}

TEST_F(RenameEntry, RefusesANameHeldByAnyKindOfEntryAndChangesNothing) {
    dir.add_file("a.mp3", "A");
    dir.add_file("plik", "B");
    dir.add_folder("folder");
    dir.add_symlink("zerwany", "nie-ma-takiego");
    // "zerwany" points to nothing, so an existence check that follows links would take its name
    // for free.
    for (const char* holder : {"plik", "folder", "zerwany"}) {
        EXPECT_EQ(rename_error("a.mp3", holder), EEXIST) << holder;
        EXPECT_EQ(dir.content_of("a.mp3"), "A");
    }
    EXPECT_EQ(dir.content_of("plik"), "B");
    EXPECT_TRUE(fs::is_directory(dir.path_of("folder")));
    EXPECT_TRUE(fs::is_symlink(dir.path_of("zerwany")));
}

TEST_F(RenameEntry, FailureTextGivesTheSystemDescriptionAndBothPaths) {
    dir.add_file("a", "A");
    dir.add_file("b", "B");
    try {
        renamer::rename_entry(renamer::Directory(dir.path(), renamer::open_descriptor_volume), "a", "b");
        FAIL() << "the rename replaced an entry";
    } catch (const renamer::FsError& e) {
        // The whole text is compared, so the order counts too: old path first, then new.
        EXPECT_EQ(std::string(e.what()), "File exists: '" + dir.path_of("a") + "' -> '" + dir.path_of("b") + "'");
    }
}

TEST_F(RenameEntry, IdenticalNameSucceedsWithNothingChangedOrFailsWhenAbsent) {
    dir.add_file("ten sam", "X");
    EXPECT_EQ(rename_error("ten sam", "ten sam"), 0);
    EXPECT_EQ(dir.content_of("ten sam"), "X");
    // Equal names are no shortcut to success: the entry must still exist.
    EXPECT_EQ(rename_error("brak", "brak"), ENOENT);
}

// Two hard links of one file are two entries: a rename between them would do
// nothing, and whatever the other name holds must not be replaced.
TEST_F(RenameEntry, RefusesTheNameOfAnotherLinkOfTheSameFile) {
    dir.add_file("Raport.TXT", "X");
    // The two names differ only in case, so where case is folded the link cannot be made and the
    // test stops here.
    ASSERT_EQ(link(dir.path_of("Raport.TXT").c_str(), dir.path_of("raport.txt").c_str()), 0);
    struct Case {
        const char* what;
        bool listed_first;  // the other link is in the run's listing
    };
    for (const Case c : {Case{"link in the listing", true}, Case{"link made after the listing", false}}) {
        const renamer::Directory directory(dir.path(), renamer::open_descriptor_volume);
        // In the second case the test never calls list(), so the taken name has to be noticed
        // without its help.
        if (c.listed_first) directory.list();
        try {
            renamer::rename_entry(directory, "Raport.TXT", "raport.txt");
            ADD_FAILURE() << c.what << ": reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(e.error_number(), EEXIST) << c.what;
            EXPECT_EQ(std::string(e.what()), std::strerror(EEXIST) + std::string(": '") + dir.path_of("Raport.TXT") +
                                                 "' -> '" + dir.path_of("raport.txt") + "'");
        }
        // A new Directory reads the names afresh instead of relying on what the one under test
        // remembers.
        EXPECT_EQ(renamer::Directory(dir.path(), renamer::open_descriptor_volume).list().size(), 2u)
            << c.what << ": a name went, or a temporary one stayed";
        EXPECT_TRUE(dir.holds("Raport.TXT") && dir.holds("raport.txt")) << c.what;
        EXPECT_EQ(dir.content_of("raport.txt"), "X");
    }
}

// A name that the run gave, or that its listing held and the run renamed
// away, is known as it is now: taken by another entry, or free again.
TEST_F(RenameEntry, KnowsTheNamesTheRunGaveAndFreed) {
    dir.add_file("a", "A");
    dir.add_file("b", "B");
    const renamer::Directory directory(dir.path(), renamer::open_descriptor_volume);
    directory.list();
    // Contents move as follows: a=A, b=B becomes c=A, b=B; the refused rename changes nothing;
    // then b takes the freed name, giving a=B, c=A.
    renamer::rename_entry(directory, "a", "c");
    EXPECT_TRUE(directory.knows_name("c"));
    EXPECT_FALSE(directory.knows_name("a"));
    // The second argument is the entry asking: "c" is taken from the view of "b", but not from its
    // own.
    EXPECT_TRUE(directory.holds_other_entry("c", "b"));
    EXPECT_FALSE(directory.holds_other_entry("c", "c"));
    EXPECT_THROW(renamer::rename_entry(directory, "b", "c"), renamer::FsError);
    // "a" was in the listing, so a listing not updated by the first rename would wrongly refuse
    // this.
    renamer::rename_entry(directory, "b", "a");
    EXPECT_EQ(dir.content_of("a"), "B");
    EXPECT_EQ(dir.content_of("c"), "A");
}

TEST_F(RenameEntry, RenamesALinkItselfAndLeavesItsTarget) {
    dir.add_file("cel", "T");
    dir.add_symlink("link", "cel");
    dir.add_symlink("zerwany", "brak");
    EXPECT_EQ(rename_error("link", "LINK"), 0);
    EXPECT_EQ(rename_error("zerwany", "ZERWANY"), 0);
    // read_symlink returns the stored target without following it, so the same check works for the
    // dangling link below.
    EXPECT_EQ(fs::read_symlink(dir.path_of("LINK")), "cel");
    EXPECT_EQ(fs::read_symlink(dir.path_of("ZERWANY")), "brak");
    EXPECT_EQ(dir.content_of("cel"), "T");
}

TEST_F(RenameEntry, FailsForAVanishedEntryAndForANameWithASeparator) {
    dir.add_file("a", "A");
    EXPECT_EQ(rename_error("zniknal", "nowy"), ENOENT);
    EXPECT_EQ(rename_error("a", "../a"), EINVAL);
    EXPECT_EQ(rename_error("a", ".."), EINVAL);
    EXPECT_EQ(rename_error("a", "."), EINVAL);
    EXPECT_EQ(rename_error("a", ""), EINVAL);
    EXPECT_EQ(rename_error("a", "b/"), EINVAL);
    // The explicit length keeps the NUL; built from the literal alone, the string would end at
    // "b", a valid free name.
    EXPECT_EQ(rename_error("a", std::string("b\0c", 3)), EINVAL);
    // Cut at its NUL this old name would be "a", which exists, so the wrong entry would be
    // renamed.
    EXPECT_EQ(rename_error(std::string("a\0", 2), "b"), EINVAL);
    EXPECT_EQ(dir.content_of("a"), "A");
}

// Names are scanned for these bytes sixteen at a time: each is found
// wherever it falls in a long name, in the old name and in the new.
TEST_F(RenameEntry, RefusesASeparatorOrANulByteAnywhereInALongName) {
    dir.add_file("a", "A");
    // 41 bytes: two full blocks of sixteen and a tail of nine, so the loop puts the byte at each
    // place in both blocks and in the tail.
    const std::string plain = "Wykonawca__Bardzo_dluga_piosenka_0123.mp3";
    for (const char byte : {'/', '\0'}) {
        for (std::size_t at = 0; at < plain.size(); ++at) {
            std::string name = plain;
            name[at] = byte;
            EXPECT_EQ(rename_error("a", name), EINVAL) << at;
            // No entry has this old name, so EINVAL must come from its bytes; a mere lookup could
            // end in ENOENT.
            EXPECT_EQ(rename_error(name, "b"), EINVAL) << at;
        }
    }
    // The unaltered name is accepted, which shows that neither its length nor its other characters
    // caused the refusals.
    EXPECT_EQ(rename_error("a", plain), 0);
    EXPECT_EQ(dir.content_of(plain), "A");
}

TEST_F(RenameEntry, TakesNamesThatOnlyBeginWithDots) {
    dir.add_file("a", "A");
    for (const char* name : {".a", "..a", "...", ".a."}) {
        EXPECT_EQ(rename_error("a", name), 0) << name;
        // Renaming back gives the next round its "a" again and tests the dotted name as an old
        // name too.
        EXPECT_EQ(rename_error(name, "a"), 0) << name;
    }
    EXPECT_EQ(dir.content_of("a"), "A");
}

TEST_F(RenameEntry, KeepsInvalidUtf8BytesOfTheNewName) {
    dir.add_file("a", "A");
    // B6 is a continuation byte with no lead byte, and F1 a lead byte with no continuation, so any
    // conversion through UTF-8 would alter or reject the name.
    EXPECT_EQ(rename_error("a", "Pie\xB6\xF1.mp3"), 0);
    EXPECT_EQ(renamer::Directory(dir.path(), renamer::open_descriptor_volume).list(),
              std::vector<std::string>{"Pie\xB6\xF1.mp3"});
}

TEST_F(RenameEntry, FailsOnAReadOnlyVolumeAndChangesNothing) {
    dir.add_file("a", "A");
    // The mount point lies beside the directory, not in it, so the directory under test holds only
    // "a".
    const std::string mount_point = dir.path() + "-ro";
    fs::create_directory(mount_point);
    if (mount(dir.path().c_str(), mount_point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fs::remove(mount_point);
        GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno) << "); read-only case not run";
    }
    // Linux ignores MS_RDONLY when a bind mount is first made, so a second call sets it. Only this
    // mount becomes read-only; dir.path() stays writable.
    const bool read_only = mount(nullptr, mount_point.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    // Stays 0 if the rename goes through, which then fails the EROFS check below.
    int error = 0;
    if (read_only) {
        try {
            renamer::rename_entry(renamer::Directory(mount_point, renamer::open_descriptor_volume), "a", "b");
        } catch (const renamer::FsError& e) {
            error = e.error_number();
        }
    }
    // Unmounting comes before removal, since a mount point in use cannot be removed, and both come
    // before the skip, which returns from the test.
    umount(mount_point.c_str());
    fs::remove(mount_point);
    if (!read_only) GTEST_SKIP() << "cannot remount read-only here; read-only case not run";
    EXPECT_EQ(error, EROFS);
    // Read through the original path, which shows the same directory as the mount did.
    EXPECT_EQ(dir.content_of("a"), "A");
    EXPECT_FALSE(dir.holds("b"));
}

}  // namespace
