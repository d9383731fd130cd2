// Whole runs on real volumes unlike tmpfs and ext4: FAT and exFAT through
// FUSE, which ignore letter case and report other inode numbers for other
// spellings, a pass-through volume that refuses rename flags and plays a
// concurrent creator, and two hard links of one file on tmpfs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../volumes/mounted_volume.hpp"
#include "core/directory.hpp"
#include "fault_fixture.hpp"

namespace {

using Kind = MountedVolume::Kind;
using Lines = std::vector<std::string>;

const char* volume_name(Kind kind) {
    switch (kind) {
    case Kind::fat: return "Fat";
    case Kind::exfat: return "ExFat";
    case Kind::rename_flags_refused: return "RenameFlagsRefused";
    }
    return "";
}

std::string renamed(const std::string& from, const std::string& to) { return "Zmieniono: " + from + " -> " + to; }

Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

class VolumeRun : public FaultRun {
protected:
    void mount(Kind kind, const std::string& racer_prefix = "") {
        std::string why_not;
        volume = MountedVolume::mount(kind, why_not, racer_prefix);
        if (!volume) GTEST_SKIP() << volume_name(kind) << " volume not made here: " << why_not;
    }
    std::string path(const std::string& name) const { return volume->path() + "/" + name; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    Lines names() const { return sorted(renamer::Directory(volume->path()).list()); }

    std::unique_ptr<MountedVolume> volume;
};

struct CaseRun {
    Kind kind;
    Mode mode;
    std::vector<std::pair<std::string, std::string>> renames;  // old name, new name
};

void PrintTo(const CaseRun& c, std::ostream* out) { *out << volume_name(c.kind) << ", " << name_of(c.mode); }

class CaseModeOnVolume : public VolumeRun, public ::testing::WithParamInterface<CaseRun> {};

// Every new name differs from the old one in letter case only, which these
// volumes hold to be the same name: each rename must still change the name.
TEST_P(CaseModeOnVolume, RenamesEveryEntryToItsOtherSpelling) {
    const CaseRun c = GetParam();
    mount(c.kind);
    if (IsSkipped()) return;
    Lines expected_lines, expected_names;
    for (const auto& [from, to] : c.renames) {
        write(from, from);
        expected_lines.push_back(renamed(from, to));
        expected_names.push_back(to);
    }
    run_mode(option_of(c.mode), volume->path());
    EXPECT_EQ(sorted(entry_lines()), sorted(expected_lines));
    EXPECT_EQ(names(), sorted(expected_names));
    for (const auto& [from, to] : c.renames) EXPECT_EQ(read(to), from);
    expect_completed_run(static_cast<int>(c.renames.size()));
}

// fusefat keeps ASCII long names only; exFAT takes Polish letters.
INSTANTIATE_TEST_SUITE_P(
    , CaseModeOnVolume,
    ::testing::Values(CaseRun{Kind::fat, Mode::lower, {{"Notatki.TXT", "notatki.txt"}, {"RAPORT", "raport"}}},
                      CaseRun{Kind::fat, Mode::upper, {{"notatki.txt", "NOTATKI.TXT"}, {"Raport", "RAPORT"}}},
                      CaseRun{Kind::exfat, Mode::lower, {{"Żółw.TXT", "żółw.txt"}, {"GĘŚ", "gęś"}}},
                      CaseRun{Kind::exfat, Mode::upper, {{"łódź.txt", "ŁÓDŹ.TXT"}, {"Zażółć", "ZAŻÓŁĆ"}}}),
    [](const ::testing::TestParamInfo<CaseRun>& info) {
        return std::string(volume_name(info.param.kind)) + "_" + name_of(info.param.mode);
    });

struct Song {
    Kind kind;
    std::string performer, title, base, new_base;
};

void PrintTo(const Song& s, std::ostream* out) { *out << volume_name(s.kind) << ": " << s.base; }

class TagModeOnVolume : public VolumeRun, public ::testing::WithParamInterface<Song> {};

// The MP3 file's new name is its own under another spelling: the check
// before the image moves must not take it for another entry's.
TEST_P(TagModeOnVolume, RenamesAnMp3FileAndItsImageWhoseNamesChangeOnlyInCase) {
    const Song s = GetParam();
    mount(s.kind);
    if (IsSkipped()) return;
    write(s.base + ".mp3", mp3_with_tags(s.performer, s.title));
    write(s.base + ".png", "PNG");
    run_mode(option_of(Mode::tags), volume->path());
    EXPECT_EQ(entry_lines(), (Lines{renamed(s.base + ".png", s.new_base + ".png"),
                                    renamed(s.base + ".mp3", s.new_base + ".mp3")}));
    EXPECT_EQ(names(), (Lines{s.new_base + ".mp3", s.new_base + ".png"}));
    EXPECT_EQ(read(s.new_base + ".png"), "PNG");
    expect_completed_run(1);
}

INSTANTIATE_TEST_SUITE_P(, TagModeOnVolume,
                         ::testing::Values(Song{Kind::fat, "Abba", "Song", "abba__Song", "ABBA__Song"},
                                           Song{Kind::exfat, "Zespół", "Piosenka", "zespół__Piosenka", "ZESPÓŁ__Piosenka"}),
                         [](const ::testing::TestParamInfo<Song>& info) { return volume_name(info.param.kind); });

// Another file holds the MP3 file's new name in another spelling: the MP3
// rename fails with the system's text, the image goes back, nothing is lost.
TEST_F(VolumeRun, TagModeOnFatRefusesANewNameHeldByAnotherFileInAnotherSpelling) {
    mount(Kind::fat);
    if (IsSkipped()) return;
    write("piosenka.mp3", mp3_with_tags("Abba", "Song"));
    write("piosenka.png", "PNG");
    write("abba__song.MP3", "inny");
    run_mode(option_of(Mode::tags), volume->path());
    EXPECT_EQ(entry_lines(),
              (Lines{renamed("piosenka.png", "ABBA__Song.png"), renamed("ABBA__Song.png", "piosenka.png"),
                     "Błąd podczas przetwarzania pliku piosenka.mp3: " + system_text(EEXIST) + ": '" +
                         path("piosenka.mp3") + "' -> '" + path("ABBA__Song.mp3") + "'"}));
    EXPECT_EQ(names(), (Lines{"abba__song.MP3", "piosenka.mp3", "piosenka.png"}));
    EXPECT_EQ(read("abba__song.MP3"), "inny");
    expect_completed_run(0);
}

// The volume's racer creates a file under each RACER__ name just before the
// run gives it: no racer file is replaced, each such rename fails, and the
// others succeed.
TEST_F(VolumeRun, ArtistModeWithoutRenameFlagsNeverReplacesARacersFile) {
    mount(Kind::rename_flags_refused, "RACER");
    if (IsSkipped()) return;
    Lines expected_lines, expected_names;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::string("tytul") + static_cast<char>('a' + i);
        write("[Racer] " + n + ".mp3", "r" + n);
        write("[Spokojny] " + n + ".mp3", "s" + n);
        expected_lines.push_back("Błąd podczas zmiany nazwy pliku [Racer] " + n + ".mp3: " + system_text(EEXIST) +
                                 ": '" + path("[Racer] " + n + ".mp3") + "' -> '" + path("RACER__" + n + ".mp3") +
                                 "'");
        expected_lines.push_back(renamed("[Spokojny] " + n + ".mp3", "SPOKOJNY__" + n + ".mp3"));
        expected_names.insert(expected_names.end(),
                              {"RACER__" + n + ".mp3", "[Racer] " + n + ".mp3", "SPOKOJNY__" + n + ".mp3"});
    }
    run_mode(option_of(Mode::artist), volume->path());
    EXPECT_EQ(sorted(entry_lines()), sorted(expected_lines));
    EXPECT_EQ(names(), sorted(expected_names));
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::string("tytul") + static_cast<char>('a' + i);
        EXPECT_EQ(read("RACER__" + n + ".mp3"), "racer");
        EXPECT_EQ(read("[Racer] " + n + ".mp3"), "r" + n);
        EXPECT_EQ(read("SPOKOJNY__" + n + ".mp3"), "s" + n);
    }
    expect_completed_run(20);
}

// Two hard links of one file on tmpfs are two entries: lower case must not
// report a rename between them (which would change nothing) nor count it.
TEST_F(FaultRun, LowerCaseFailsOnTwoHardLinksOfOneFile) {
    std::string pattern = "/dev/shm/renamer-links-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string shm = pattern;
    {
        std::ofstream(shm + "/Raport.TXT") << "X";
    }
    ASSERT_EQ(link((shm + "/Raport.TXT").c_str(), (shm + "/raport.txt").c_str()), 0);
    run_mode(option_of(Mode::lower), shm);
    const Lines left = sorted(renamer::Directory(shm).list());
    std::filesystem::remove_all(shm);
    EXPECT_EQ(left, (Lines{"Raport.TXT", "raport.txt"}));
    for (const std::string& line : entry_lines()) EXPECT_NE(line.rfind("Zmieniono:", 0), 0u) << line;
    expect_failed_run(system_text(EEXIST) + ": '" + shm + "/Raport.TXT' -> '" + shm + "/raport.txt'");
}

}  // namespace
