// Whole runs on real volumes unlike tmpfs and ext4: FAT and exFAT through
// FUSE, which ignore letter case and report other inode numbers for other
// spellings, a pass-through volume that refuses rename flags and plays a
// concurrent creator, and two hard links of one file on tmpfs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include "../volumes/mounted_volume.hpp"
#include "core/names/case_mapping.hpp"
#include "core/fs/directory.hpp"
#include "fault_fixture.hpp"
#include "one_line_at_a_time_log.hpp"

namespace {

using Kind = MountedVolume::Kind;
using Lines = std::vector<std::string>;

std::string renamed(const std::string& from, const std::string& to) { return "Zmieniono: " + from + " -> " + to; }

// The line before a same-entry rename's first step, with its temporary name
// written as `.kolvendar-N`: see with_temporary_names_as_n.
std::string through_temporary(const std::string& from, const std::string& to) {
    return "Zmieniam przez nazwę tymczasową: " + from + " -> .kolvendar-N -> " + to;
}

// The lines with each temporary name (`.kolvendar-<pid>-<n>`) as `.kolvendar-N`.
Lines with_temporary_names_as_n(Lines lines) {
    const std::string prefix = ".kolvendar-";
    for (std::string& line : lines) {
        for (std::size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
            std::size_t end = at + prefix.size();
            while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '-'))
                ++end;
            line.replace(at + prefix.size(), end - at - prefix.size(), "N");
        }
    }
    return lines;
}

class VolumeRun : public FaultRun {
protected:
    void mount(Kind kind, const std::string& racer_prefix = "") {
        std::string why_not;
        volume = MountedVolume::mount(kind, why_not, racer_prefix);
        if (!volume) GTEST_SKIP() << MountedVolume::name_of(kind) << " volume not made here: " << why_not;
    }

    std::unique_ptr<MountedVolume> volume;
};

struct CaseRun {
    Kind kind;
    Mode mode;
    std::vector<std::pair<std::string, std::string>> renames;  // old name, new name
};

void PrintTo(const CaseRun& c, std::ostream* out) { *out << MountedVolume::name_of(c.kind) << ", " << name_of(c.mode); }

class CaseModeOnVolume : public VolumeRun, public ::testing::WithParamInterface<CaseRun> {};

// Every new name differs from the old one in letter case only, which these
// volumes hold to be the same name: each rename must still change the name.
TEST_P(CaseModeOnVolume, RenamesEveryEntryToItsOtherSpelling) {
    const CaseRun c = GetParam();
    mount(c.kind);
    if (IsSkipped()) return;
    Lines expected_lines, expected_names;
    for (const auto& [from, to] : c.renames) {
        volume->add_file(from, from);
        expected_lines.push_back(through_temporary(from, to));
        expected_lines.push_back(renamed(from, to));
        expected_names.push_back(to);
    }
    run_mode(option_of(c.mode), volume->path());
    EXPECT_EQ(sorted(with_temporary_names_as_n(entry_lines())), sorted(expected_lines));
    EXPECT_EQ(volume->names(), sorted(expected_names));
    for (const auto& [from, to] : c.renames) EXPECT_EQ(volume->content_of(to), from);
    expect_completed_run(static_cast<int>(c.renames.size()));
}

// fusefat keeps ASCII long names only; exFAT takes Polish letters; the
// case-folding volume takes a plain rename to another spelling as done.
INSTANTIATE_TEST_SUITE_P(
    , CaseModeOnVolume,
    ::testing::Values(CaseRun{Kind::fat, Mode::lower_case, {{"Notatki.TXT", "notatki.txt"}, {"RAPORT", "raport"}}},
                      CaseRun{Kind::fat, Mode::upper_case, {{"notatki.txt", "NOTATKI.TXT"}, {"Raport", "RAPORT"}}},
                      CaseRun{Kind::exfat, Mode::lower_case, {{"Żółw.TXT", "żółw.txt"}, {"GĘŚ", "gęś"}}},
                      CaseRun{Kind::exfat, Mode::upper_case, {{"łódź.txt", "ŁÓDŹ.TXT"}, {"Zażółć", "ZAŻÓŁĆ"}}},
                      CaseRun{Kind::case_folding, Mode::lower_case, {{"Notatki.TXT", "notatki.txt"}, {"RAPORT", "raport"}}}),
    [](const ::testing::TestParamInfo<CaseRun>& info) {
        return std::string(MountedVolume::name_of(info.param.kind)) + "_" + name_of(info.param.mode);
    });

// After two changes of case in some letters (one could be staged by another
// process), further ones in the same letters take one plain rename where the
// volume refuses the flag and hard links and gives the new spelling so
// (exFAT through FUSE): the first tried and read back at once, the rest told
// before they are made and read back together. FAT through fusefat, which
// may never answer such a rename, and the case-folding pass-through volume
// (hard links; a plain rename to another spelling changes nothing) take each
// through a temporary name. Either way every entry ends under its new spelling.
struct LearntLettersRun {
    Kind kind;
    std::size_t through_temporary_names;
    std::size_t unchecked;  // told before one plain rename, read back later
};

void PrintTo(const LearntLettersRun& r, std::ostream* out) { *out << MountedVolume::name_of(r.kind); }

class CaseModeInLearntLetters : public VolumeRun, public ::testing::WithParamInterface<LearntLettersRun> {};

TEST_P(CaseModeInLearntLetters, TakesOnePlainRenameWhereTheVolumeGivesTheSpellingSo) {
    mount(GetParam().kind);
    if (IsSkipped()) return;
    const Lines names{"notatki.tx1", "notatki.tx2", "notatki.tx3", "notatki.tx4", "notatki.tx5"};
    Lines expected;
    for (const std::string& name : names) {
        volume->add_file(name, name);
        expected.push_back(renamer::name_in_case(name, renamer::LetterCase::upper));
    }
    run_mode(option_of(Mode::upper_case), volume->path());
    std::size_t temporary = 0, unchecked = 0, renamed_lines = 0;
    for (const std::string& line : entry_lines()) {
        temporary += line.rfind("Zmieniam przez nazwę tymczasową: ", 0) == 0;
        unchecked += line.rfind("Zmieniam bez nazwy tymczasowej: ", 0) == 0;
        renamed_lines += line.rfind("Zmieniono: ", 0) == 0;
    }
    EXPECT_EQ(temporary, GetParam().through_temporary_names);
    EXPECT_EQ(unchecked, GetParam().unchecked);
    EXPECT_EQ(renamed_lines, names.size());
    EXPECT_EQ(volume->names(), sorted(expected));
    for (const std::string& name : names)
        EXPECT_EQ(volume->content_of(renamer::name_in_case(name, renamer::LetterCase::upper)), name);
    expect_completed_run(static_cast<int>(names.size()));
}

INSTANTIATE_TEST_SUITE_P(, CaseModeInLearntLetters,
                         ::testing::Values(LearntLettersRun{Kind::fat, 5, 0}, LearntLettersRun{Kind::exfat, 2, 2},
                                           LearntLettersRun{Kind::case_folding, 5, 0}),
                         [](const ::testing::TestParamInfo<LearntLettersRun>& info) {
                             return std::string(MountedVolume::name_of(info.param.kind));
                         });

// A volume that keeps its own spelling of upper-case 8.3 names (stored in
// lower case) and gives longer ones as asked: once the run has learnt the
// letters from the longer names, NAME.MP3 would be one plain rename. It is
// read back before its line: no success line for a spelling the folder does
// not list, the entry goes back under its old name, and the run fails.
TEST_F(VolumeRun, UpperCaseOnAVolumeWithItsOwnSpellingOfShortNamesReportsNoRenameItDidNotGive) {
    mount(Kind::short_names_lower);
    if (IsSkipped()) return;
    const Lines longer{"longername5.mp3", "longername4.mp3", "longername3.mp3", "longername2.mp3", "longername1.mp3"};
    // Made in this order, a tmpfs below lists the short name after four of
    // the longer ones: the fold learnt from two, a plain rename tried on the
    // third, the rest read back together.
    volume->add_file(longer[0], longer[0]);
    volume->add_file("name.mp3", "name.mp3");
    for (std::size_t i = 1; i < longer.size(); ++i) volume->add_file(longer[i], longer[i]);
    const Lines listed = renamer::Directory(volume->path(), renamer::open_descriptor_volume).list();
    const bool in_a_batch = std::find(listed.begin(), listed.end(), "name.mp3") - listed.begin() >= 3;
    run_mode(option_of(Mode::upper_case), volume->path());
    for (const std::string& line : entry_lines()) EXPECT_NE(line, "Zmieniono: name.mp3 -> NAME.MP3");
    const Lines names = volume->names();
    EXPECT_NE(std::find(names.begin(), names.end(), "name.mp3"), names.end()) << join_lines(names);
    EXPECT_EQ(volume->content_of("name.mp3"), "name.mp3");
    expect_failed_run(system_text(EINVAL) + ": '" + volume->path_of("name.mp3") + "' -> '" +
                      volume->path_of("NAME.MP3") + "'");
    // Every entry is where the log's last line of it says.
    const Lines lines = entry_lines();
    const auto logged = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const std::string& name : longer) {
        const std::string upper = renamer::name_in_case(name, renamer::LetterCase::upper);
        const bool renamed = logged("Zmieniono: " + name + " -> " + upper);
        const bool put_back = logged("Zmieniono: " + upper + " -> " + name);
        EXPECT_EQ(volume->content_of(renamed && !put_back ? upper : name), name) << join_lines(lines);
    }
    if (in_a_batch) {
        EXPECT_TRUE(logged("Zmieniam bez nazwy tymczasowej: name.mp3 -> NAME.MP3")) << join_lines(lines);
        EXPECT_TRUE(logged("Zmieniono: NAME.MP3 -> name.mp3")) << join_lines(lines);
    } else {
        std::cout << "[ NOTE     ] the volume listed name.mp3 among the first three: no batch met\n";
    }
}

// fusefat may never answer a plain rename to another spelling of the same
// entry (its own deadlock): every mode runs twice in a row on the same
// folder and finishes, and the case modes back and forth, as when a folder
// is put to upper case and back.
TEST_F(VolumeRun, EveryModeOnFatFinishesTwiceInARow) {
    mount(Kind::fat);
    if (IsSkipped()) return;
    volume->add_file("[Abba] song.mp3", "jeden");
    volume->add_file("piosenka.mp3", mp3_with_tags("Abba", "Tune"));
    volume->add_file("piosenka.png", "PNG");
    for (const char* name : {"longername1.txt", "longername2.txt", "longername3.txt", "name.txt"})
        volume->add_file(name, name);
    const struct {
        Mode mode;
        int counted;
    } runs[] = {
        {Mode::performer_pattern, 1}, {Mode::performer_pattern, 0}, {Mode::id3_tags, 1},
        {Mode::id3_tags, 1},  // a file under its new name already counts
        {Mode::upper_case, 7},        {Mode::upper_case, 0},        {Mode::lower_case, 7},
        {Mode::lower_case, 0},        {Mode::upper_case, 7},        {Mode::lower_case, 7},
    };
    for (const auto& run : runs) {
        run_mode(option_of(run.mode), volume->path());
        SCOPED_TRACE(std::string(name_of(run.mode)) + ": " + status_text(*window).toStdString() + "\n" +
                     join_lines(entry_lines()));
        expect_completed_run(run.counted);
    }
    EXPECT_EQ(volume->names(), (Lines{"abba__song.mp3", "abba__tune.mp3", "abba__tune.png", "longername1.txt",
                                      "longername2.txt", "longername3.txt", "name.txt"}));
    EXPECT_EQ(volume->content_of("longername2.txt"), "longername2.txt");
}

struct Song {
    Kind kind;
    std::string performer, title, base, new_base;
};

void PrintTo(const Song& s, std::ostream* out) { *out << MountedVolume::name_of(s.kind) << ": " << s.base; }

class TagModeOnVolume : public VolumeRun, public ::testing::WithParamInterface<Song> {};

// The MP3 file's new name is its own under another spelling: the check
// before the image moves must not take it for another entry's. One rename
// (the image's) does not show the volume folding those letters: the MP3
// file goes through a temporary name too.
TEST_P(TagModeOnVolume, RenamesAnMp3FileAndItsImageWhoseNamesChangeOnlyInCase) {
    const Song s = GetParam();
    mount(s.kind);
    if (IsSkipped()) return;
    volume->add_file(s.base + ".mp3", mp3_with_tags(s.performer, s.title));
    volume->add_file(s.base + ".png", "PNG");
    run_mode(option_of(Mode::id3_tags), volume->path());
    EXPECT_EQ(with_temporary_names_as_n(entry_lines()), (Lines{through_temporary(s.base + ".png", s.new_base + ".png"),
                                                               renamed(s.base + ".png", s.new_base + ".png"),
                                                               through_temporary(s.base + ".mp3", s.new_base + ".mp3"),
                                                               renamed(s.base + ".mp3", s.new_base + ".mp3")}));
    EXPECT_EQ(volume->names(), (Lines{s.new_base + ".mp3", s.new_base + ".png"}));
    EXPECT_EQ(volume->content_of(s.new_base + ".png"), "PNG");
    expect_completed_run(1);
}

INSTANTIATE_TEST_SUITE_P(
    , TagModeOnVolume,
    ::testing::Values(Song{Kind::fat, "Abba", "Song", "abba__Song", "ABBA__Song"},
                      Song{Kind::exfat, "Zespół", "Piosenka", "zespół__Piosenka", "ZESPÓŁ__Piosenka"}),
    [](const ::testing::TestParamInfo<Song>& info) { return MountedVolume::name_of(info.param.kind); });

// Another file holds the MP3 file's new name in another spelling, which
// cannot be the MP3 file's own: it fails before the image moves.
TEST_F(VolumeRun, TagModeOnFatRefusesANewNameHeldByAnotherFileInAnotherSpelling) {
    mount(Kind::fat);
    if (IsSkipped()) return;
    volume->add_file("piosenka.mp3", mp3_with_tags("Abba", "Song"));
    volume->add_file("piosenka.png", "PNG");
    volume->add_file("abba__song.MP3", "inny");
    run_mode(option_of(Mode::id3_tags), volume->path());
    EXPECT_EQ(entry_lines(),
              (Lines{"Błąd podczas przetwarzania pliku piosenka.mp3: " + system_text(EEXIST) + ": '" +
                     volume->path_of("piosenka.mp3") + "' -> '" + volume->path_of("ABBA__Song.mp3") + "'"}));
    EXPECT_EQ(volume->names(), (Lines{"abba__song.MP3", "piosenka.mp3", "piosenka.png"}));
    EXPECT_EQ(volume->content_of("abba__song.MP3"), "inny");
    expect_completed_run(0);
}

// The volume's racer creates a file under each RACER__ name just before the
// run gives it: no racer file is replaced, each such rename fails, and the
// others succeed.
TEST_F(VolumeRun, PerformerModeWithoutRenameFlagsNeverReplacesARacersFile) {
    mount(Kind::rename_flags_refused, "RACER");
    if (IsSkipped()) return;
    Lines expected_lines, expected_names;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::string("tytul") + static_cast<char>('a' + i);
        volume->add_file("[Racer] " + n + ".mp3", "r" + n);
        volume->add_file("[Spokojny] " + n + ".mp3", "s" + n);
        expected_lines.push_back("Błąd podczas zmiany nazwy pliku [Racer] " + n + ".mp3: " + system_text(EEXIST) +
                                 ": '" + volume->path_of("[Racer] " + n + ".mp3") + "' -> '" +
                                 volume->path_of("RACER__" + n + ".mp3") + "'");
        expected_lines.push_back(renamed("[Spokojny] " + n + ".mp3", "SPOKOJNY__" + n + ".mp3"));
        expected_names.insert(expected_names.end(),
                              {"RACER__" + n + ".mp3", "[Racer] " + n + ".mp3", "SPOKOJNY__" + n + ".mp3"});
    }
    run_mode(option_of(Mode::performer_pattern), volume->path());
    EXPECT_EQ(sorted(with_temporary_names_as_n(entry_lines())), sorted(expected_lines));
    EXPECT_EQ(volume->names(), sorted(expected_names));
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::string("tytul") + static_cast<char>('a' + i);
        EXPECT_EQ(volume->content_of("RACER__" + n + ".mp3"), "racer");
        EXPECT_EQ(volume->content_of("[Racer] " + n + ".mp3"), "r" + n);
        EXPECT_EQ(volume->content_of("SPOKOJNY__" + n + ".mp3"), "s" + n);
    }
    expect_completed_run(20);
}

// Two hard links of one file on tmpfs are two entries: lower case must not
// report a rename between them (which would change nothing) nor count it.
TEST_F(FaultRun, LowerCaseFailsOnTwoHardLinksOfOneFile) {
    std::string pattern = "/dev/shm/renamer-links-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string shm = pattern;
    { std::ofstream(shm + "/Raport.TXT") << "X"; }
    ASSERT_EQ(link((shm + "/Raport.TXT").c_str(), (shm + "/raport.txt").c_str()), 0);
    run_mode(option_of(Mode::lower_case), shm);
    const Lines left = sorted(renamer::Directory(shm, renamer::open_descriptor_volume).list());
    std::filesystem::remove_all(shm);
    EXPECT_EQ(left, (Lines{"Raport.TXT", "raport.txt"}));
    for (const std::string& line : entry_lines()) EXPECT_NE(line.rfind("Zmieniono:", 0), 0u) << line;
    expect_failed_run(system_text(EEXIST) + ": '" + shm + "/Raport.TXT' -> '" + shm + "/raport.txt'");
}

}  // namespace

// The same, with the second link made by another process after the listing:
// the run knows only one name, so the rename goes the two-step way, which
// must find the other link and fail rather than report a rename that did
// nothing. The racer acts while the run waits at its first success line.
TEST_F(FaultRun, LowerCaseFailsOnAHardLinkMadeDuringTheRun) {
    std::string pattern = "/dev/shm/renamer-links-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string shm = pattern;
    const Lines old_names{"PIERWSZY.TXT", "Raport.TXT"}, new_names{"pierwszy.txt", "raport.txt"};
    for (const std::string& name : old_names) std::ofstream(shm + "/" + name) << name;
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    const RenameWatch renames(shm);
    ASSERT_TRUE(renames.ready());
    log_to(stepped.write_fd());
    Lines lines;
    std::string fault, linked;
    std::thread racer([&] {
        std::string line;
        if (stepped.take_line(line)) lines.push_back(line);  // the opening line
        const std::string first = renames.wait_for_rename_to(new_names);
        if (first.empty()) {
            fault = "the run renamed nothing";
        } else {
            const size_t other = first == new_names[0] ? 1 : 0;
            linked = new_names[other];
            if (link((shm + "/" + old_names[other]).c_str(), (shm + "/" + linked).c_str()) != 0)
                fault = "the second link could not be made";
        }
        while (stepped.take_line(line)) lines.push_back(line);
    });
    run_mode(option_of(Mode::lower_case), shm);
    stepped.close_writer();
    racer.join();
    const Lines left = sorted(renamer::Directory(shm, renamer::open_descriptor_volume).list());
    std::filesystem::remove_all(shm);

    ASSERT_EQ(fault, "");
    const size_t other = linked == new_names[0] ? 0 : 1;
    EXPECT_EQ(left, sorted({new_names[1 - other], old_names[other], linked}));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Zmieniono:", 0) == 0; }),
              1)
        << join_lines(lines);
    expect_failed_run(system_text(EEXIST) + ": '" + shm + "/" + old_names[other] + "' -> '" + shm + "/" + linked + "'");
}

// Another process creates the new names during a performer-pattern run on the
// volume without rename flags, one name each time the run writes a line.
// Whatever the interleaving, every name the process got holds its file, and
// the log says the entry's rename failed; every other entry was renamed.
TEST_F(VolumeRun, PerformerModeWithoutRenameFlagsKeepsTheFilesOfAProcessRacingTheLog) {
    mount(Kind::rename_flags_refused);
    if (IsSkipped()) return;
    constexpr int kEntries = 30;
    const auto title = [](int i) {
        return "tytul" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i);
    };
    for (int i = 0; i < kEntries; ++i) volume->add_file("[Zespol] " + title(i) + ".mp3", title(i));
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    log_to(stepped.write_fd());
    std::vector<bool> raced(kEntries, false);
    Lines lines;
    std::thread racer([&] {
        std::string line;
        int next = 0;
        while (stepped.take_line(line)) {
            lines.push_back(line);
            if (next == kEntries) continue;
            const std::string target = volume->path_of("ZESPOL__" + title(next) + ".mp3");
            const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                raced[next] = write(fd, "racer", 5) == 5;
                close(fd);
            }
            ++next;
        }
    });
    run_mode(option_of(Mode::performer_pattern), volume->path());
    stepped.close_writer();
    racer.join();

    int renamed_count = 0;
    for (int i = 0; i < kEntries; ++i) {
        const std::string from = "[Zespol] " + title(i) + ".mp3", to = "ZESPOL__" + title(i) + ".mp3";
        const bool logged_renamed = std::find(lines.begin(), lines.end(), renamed(from, to)) != lines.end();
        const std::string failure = "Błąd podczas zmiany nazwy pliku " + from + ": " + system_text(EEXIST) + ": '" +
                                    volume->path_of(from) + "' -> '" + volume->path_of(to) + "'";
        const bool logged_failed = std::find(lines.begin(), lines.end(), failure) != lines.end();
        if (raced[i]) {
            EXPECT_TRUE(logged_failed && !logged_renamed) << from << "\n" << join_lines(lines);
            EXPECT_EQ(volume->content_of(to), "racer");
            EXPECT_EQ(volume->content_of(from), title(i));
        } else {
            EXPECT_TRUE(logged_renamed && !logged_failed) << from << "\n" << join_lines(lines);
            EXPECT_EQ(volume->content_of(to), title(i));
        }
        renamed_count += logged_renamed ? 1 : 0;
    }
    expect_completed_run(renamed_count);
}
