// rename_entry on real volumes that behave unlike tmpfs and ext4: FAT and
// exFAT through FUSE (case-insensitive, with other inode numbers for other
// spellings, without the no-replace flag or hard links), and a pass-through
// volume that refuses the flag but keeps hard links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "../volumes/mounted_volume.hpp"
#include "core/fs/descriptor_volume.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/fs_error.hpp"
#include "core/fs/rename_entry.hpp"
#include "temp_dir.hpp"

namespace {

using Kind = MountedVolume::Kind;

class OnVolume : public ::testing::Test {
protected:
    void mount(Kind kind, const std::string& racer_prefix = "") {
        std::string why_not;
        volume = MountedVolume::mount(kind, why_not, racer_prefix);
        if (!volume) GTEST_SKIP() << MountedVolume::name_of(kind) << " volume not made here: " << why_not;
    }
    // The failure's error number, or 0 when the rename succeeded.
    int rename_error(const renamer::Directory& directory, const std::string& from, const std::string& to) const {
        try {
            renamer::rename_entry(directory, from, to);
            return 0;
        } catch (const renamer::FsError& e) {
            return e.error_number();
        }
    }

    std::unique_ptr<MountedVolume> volume;
};

struct CaseChange {
    Kind kind;
    std::string from, to;
};

void PrintTo(const CaseChange& c, std::ostream* out) {
    *out << MountedVolume::name_of(c.kind) << ": " << c.from << " -> " << c.to;
}

class CaseOnlyRename : public OnVolume, public ::testing::WithParamInterface<CaseChange> {};

// FAT through fusefat keeps ASCII long names only; exFAT takes Polish letters.
// The case-folding volume takes a plain rename to another spelling as done
// and changes nothing, as Linux's own vfat is reported to.
TEST_P(CaseOnlyRename, ChangesTheSpellingTheVolumeListsAndKeepsTheContent) {
    const CaseChange c = GetParam();
    mount(c.kind);
    if (IsSkipped()) return;
    volume->add_file(c.from, "treść");
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    directory.list();
    ASSERT_EQ(rename_error(directory, c.from, c.to), 0);
    EXPECT_EQ(volume->names(), std::vector<std::string>{c.to}) << "no temporary name may stay";
    EXPECT_EQ(volume->content_of(c.to), "treść");
    EXPECT_TRUE(directory.knows_name(c.to));
    EXPECT_FALSE(directory.knows_name(c.from));
}

INSTANTIATE_TEST_SUITE_P(, CaseOnlyRename,
                         ::testing::Values(CaseChange{Kind::fat, "Notatki.TXT", "notatki.txt"},
                                           CaseChange{Kind::fat, "raport.txt", "RAPORT.TXT"},
                                           CaseChange{Kind::exfat, "Żółw Łódź.txt", "żółw łódź.txt"},
                                           CaseChange{Kind::exfat, "gęś.mp3", "GĘŚ.MP3"},
                                           CaseChange{Kind::case_folding, "Notatki.TXT", "notatki.txt"}),
                         [](const ::testing::TestParamInfo<CaseChange>& info) {
                             return std::string(MountedVolume::name_of(info.param.kind)) + "_" +
                                    std::to_string(info.index);
                         });

class EveryVolume : public OnVolume, public ::testing::WithParamInterface<Kind> {};

// A taken name fails with the system's text and changes nothing, whether it
// is the exact name of another entry or, on a volume that ignores case, that
// entry under another spelling (which the run does not know by that name).
TEST_P(EveryVolume, RefusesANameTakenByAnotherEntryUnderAnySpelling) {
    mount(GetParam());
    if (IsSkipped()) return;
    volume->add_file("a.txt", "A");
    volume->add_file("B.TXT", "B");
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    directory.list();
    const bool ignores_case = GetParam() != Kind::rename_flags_refused;
    for (const std::string& taken : {std::string("B.TXT"), std::string(ignores_case ? "b.txt" : "B.TXT")}) {
        try {
            renamer::rename_entry(directory, "a.txt", taken);
            ADD_FAILURE() << taken << " reported as renamed";
        } catch (const renamer::FsError& e) {
            EXPECT_EQ(std::string(e.what()), std::strerror(EEXIST) + std::string(": '") + volume->path_of("a.txt") +
                                                 "' -> '" + volume->path_of(taken) + "'");
        }
        EXPECT_EQ(volume->names(), (std::vector<std::string>{"B.TXT", "a.txt"})) << taken;
        EXPECT_EQ(volume->content_of("a.txt"), "A");
        EXPECT_EQ(volume->content_of("B.TXT"), "B");
    }
}

// Without the flag a file moves by a new link, a folder by a test just
// before the rename: both still move, and the file's content stays.
TEST_P(EveryVolume, RenamesFilesAndFoldersWithoutTheNoReplaceFlag) {
    mount(GetParam());
    if (IsSkipped()) return;
    volume->add_file("plik.txt", "P");
    ASSERT_EQ(mkdir(volume->path_of("Folder").c_str(), 0755), 0);
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    directory.list();
    EXPECT_EQ(rename_error(directory, "plik.txt", "nowy.txt"), 0);
    EXPECT_EQ(rename_error(directory, "Folder", "Katalog2"), 0);
    EXPECT_EQ(volume->names(), (std::vector<std::string>{"Katalog2", "nowy.txt"}));
    EXPECT_EQ(volume->content_of("nowy.txt"), "P");
    struct stat info;
    EXPECT_TRUE(stat(volume->path_of("Katalog2").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(, EveryVolume, ::testing::Values(Kind::fat, Kind::exfat, Kind::rename_flags_refused),
                         [](const ::testing::TestParamInfo<Kind>& info) { return MountedVolume::name_of(info.param); });

class RenameFlagsRefused : public OnVolume {};

// A volume that stores every new name in upper case cannot take a lower-case
// spelling: the rename fails and the entry keeps its old name.
TEST_F(RenameFlagsRefused, FailsWhereTheVolumeKeepsAnotherSpellingAndPutsTheEntryBack) {
    mount(Kind::upper_case_only);
    if (IsSkipped()) return;
    volume->add_file("NOTATKI.TXT", "N");
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    directory.list();
    EXPECT_EQ(rename_error(directory, "NOTATKI.TXT", "notatki.txt"), EINVAL);
    EXPECT_EQ(volume->names(), std::vector<std::string>{"NOTATKI.TXT"});
    EXPECT_EQ(volume->content_of("NOTATKI.TXT"), "N");
    EXPECT_TRUE(directory.knows_name("NOTATKI.TXT"));
}

// The new link is made of the symbolic link itself, not of its target.
TEST_F(RenameFlagsRefused, RenamesASymbolicLinkItself) {
    mount(Kind::rename_flags_refused);
    if (IsSkipped()) return;
    volume->add_file("cel", "T");
    ASSERT_EQ(symlink("cel", volume->path_of("link").c_str()), 0);
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    ASSERT_EQ(rename_error(directory, "link", "nowy_link"), 0);
    struct stat info;
    ASSERT_EQ(lstat(volume->path_of("nowy_link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(volume->names(), (std::vector<std::string>{"cel", "nowy_link"}));
    EXPECT_EQ(volume->content_of("cel"), "T");
}

// The volume's racer creates its file just before the rename gives the name:
// the rename must fail and the racer's file must stay, also where the new
// name differs only in case, so that it may be the entry's own and goes the
// two-step way, whose second step finds the racer's file.
TEST_F(RenameFlagsRefused, NeverReplacesAFileCreatedJustBeforeTheRename) {
    mount(Kind::rename_flags_refused, "CEL");
    if (IsSkipped()) return;
    volume->add_file("zrodlo1", "1");
    volume->add_file("zrodlo2", "2");
    volume->add_file("Cel3", "3");
    const renamer::Directory directory(volume->path(), renamer::open_descriptor_volume);
    directory.list();
    EXPECT_EQ(rename_error(directory, "zrodlo1", "CEL1"), EEXIST);
    EXPECT_EQ(rename_error(directory, "zrodlo2", "CEL1"), EEXIST);
    EXPECT_EQ(rename_error(directory, "Cel3", "CEL3"), EEXIST);
    EXPECT_EQ(volume->names(), (std::vector<std::string>{"CEL1", "CEL3", "Cel3", "zrodlo1", "zrodlo2"}));
    EXPECT_EQ(volume->content_of("CEL1"), "racer");
    EXPECT_EQ(volume->content_of("CEL3"), "racer");
    EXPECT_EQ(volume->content_of("zrodlo1"), "1");
    EXPECT_EQ(volume->content_of("zrodlo2"), "2");
    EXPECT_EQ(volume->content_of("Cel3"), "3");
}

}  // namespace

namespace {

// What a mount's type tells of it, against what its calls answer: a file
// renamed with the no-replace flag and linked to a free name. Only fusefat,
// which may never answer a plain rename onto another spelling of an entry,
// is taken for such a volume: exFAT through FUSE and tmpfs are not, so that
// their case changes keep their one-rename way. The pass-through volume
// mounts as plain "fuse", which tells nothing: a plan takes it for a volume
// that takes both, as most do.
struct DriverCase {
    Kind kind;
    bool may_hang;
    bool type_tells;
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << MountedVolume::name_of(c.kind); }

// What a rename with the flag and a link of `name` to free names answer on
// the volume of `directory`, each undone where made.
renamer::KindAnswers answers_to_a_free_name(const std::string& directory, const std::string& name) {
    renamer::DescriptorVolume real(directory);
    renamer::KindAnswers answers;
    answers.rename_no_replace = real.rename_no_replace(name.c_str(), "frei1");
    if (answers.rename_no_replace == 0) real.rename("frei1", name.c_str());
    answers.link = real.link(name.c_str(), "frei2");
    if (answers.link == 0) real.unlink("frei2");
    return answers;
}

class MountType : public OnVolume, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(MountType, TellsWhatTheVolumeAnswersWhereItCan) {
    mount(GetParam().kind);
    if (IsSkipped()) return;
    volume->add_file("plik", "treść");
    const renamer::KindAnswers told = renamer::DescriptorVolume(volume->path()).kind_answers();
    const renamer::KindAnswers real = answers_to_a_free_name(volume->path(), "plik");
    EXPECT_EQ(volume->names(), std::vector<std::string>{"plik"});
    EXPECT_EQ(told.may_hang_on_rename_to_another_spelling, GetParam().may_hang);
    if (GetParam().type_tells) {
        EXPECT_EQ(told.rename_no_replace, real.rename_no_replace);
        EXPECT_EQ(told.link, real.link);
    } else {
        EXPECT_EQ(told.rename_no_replace, 0);
        EXPECT_EQ(told.link, 0);
        EXPECT_NE(real.rename_no_replace, 0) << "the volume refuses the flag itself";
    }

    // The temporary folder's own volume (ext4 or tmpfs) takes both.
    TempDir ordinary;
    ordinary.add_file("plik", "treść");
    const renamer::KindAnswers ordinary_told = renamer::DescriptorVolume(ordinary.path()).kind_answers();
    const renamer::KindAnswers ordinary_real = answers_to_a_free_name(ordinary.path(), "plik");
    EXPECT_EQ(ordinary_told.rename_no_replace, ordinary_real.rename_no_replace);
    EXPECT_EQ(ordinary_told.link, ordinary_real.link);
    EXPECT_FALSE(ordinary_told.may_hang_on_rename_to_another_spelling);
}

INSTANTIATE_TEST_SUITE_P(, MountType,
                         ::testing::Values(DriverCase{Kind::fat, true, true}, DriverCase{Kind::exfat, false, true},
                                           DriverCase{Kind::rename_flags_refused, false, false},
                                           DriverCase{Kind::short_names_lower, false, false}),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                             return MountedVolume::name_of(info.param.kind);
                         });

}  // namespace
