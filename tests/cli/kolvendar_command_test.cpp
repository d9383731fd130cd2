// The terminal command as a user runs it, on real folders: plan prints byte
// for byte what run then prints and leaves the folder as it was (names,
// inodes, contents, times); undo gives the run's folder back, refuses entry
// by entry with a true line, and refuses what is not a log before renaming
// anything; usage errors and failures end with their exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "../volumes/mounted_volume.hpp"
#include "mp3_files.hpp"
#include "temp_dir.hpp"

// Starts the built command as a child process and judges it by its exit status, its two output
// streams and the folder it leaves behind. The helper kolvendar() returns those as a Result. Tests
// write its standard output to a scratch file and hand that file to undo as the log, so the text
// printed by one call drives the next. Folder snapshots taken between calls show what was changed.
// Scratch files are kept in a folder apart from the one being compared, or the captured output
// would itself appear there as new entries.
extern char** environ;

namespace {

// The status stays -1 when no child could be started. A finished child gives 0 or more, so the two
// cannot be confused.
struct Result {
    int status = -1;
    std::string out, err;
};

// The command with these arguments, its output taken in files of `scratch`.
Result kolvendar(const TempDir& scratch, const std::vector<std::string>& args) {
    // Both files are truncated at each call and read into memory before returning, so one scratch
    // folder serves many calls and an earlier Result stays valid.
    const std::string out = scratch.path_of("stdout"), err = scratch.path_of("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {KOLVENDAR_COMMAND};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so the vector must be complete before this loop
    // and stay unchanged until the spawn. The closing null pointer marks the end of the arguments
    // for the child.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    Result result;
    if (posix_spawn(&child, KOLVENDAR_COMMAND, &actions, nullptr, argv.data(), environ) != 0) return result;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    // An exit code is meaningful only after a normal exit. Death by a signal becomes 128 plus its
    // number, as shells report it: signal 11 gives 139, so a crash cannot pass for the expected 1
    // or 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = file_bytes(out);
    result.err = file_bytes(err);
    return result;
}

// The inode tells a renamed entry from a copy with the same bytes. The change time betrays a
// rename that was made and then taken back, which the name, inode and content alone would not
// show.
struct EntryState {
    ino_t inode;
    std::string content;
    long long modified_ns, changed_ns;
    bool operator==(const EntryState&) const = default;
};

// Whole nanoseconds, so that times compare exactly: 2 s and 5 ns give 2000000005.
long long ns(const struct timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

// Every entry by name, with what a rename or a write would change.
std::map<std::string, EntryState> state_of(const TempDir& dir) {
    std::map<std::string, EntryState> state;
    for (const std::string& name : dir.names()) {
        // lstat describes a symbolic link itself and not its target. Content is read for regular
        // files only, and anything else gets an empty string. The access time is not recorded,
        // since reading the content here may move it.
        struct stat info {};
        lstat(dir.path_of(name).c_str(), &info);
        state[name] = {info.st_ino, S_ISREG(info.st_mode) ? dir.content_of(name) : "", ns(info.st_mtim),
                       ns(info.st_ctim)};
    }
    struct stat self {};
    stat(dir.path().c_str(), &self);
    // The folder's own times move when an entry is made, removed or renamed in it, so even a
    // temporary file that is gone again would show. No real entry can be called ".", so the key is
    // free.
    state["."] = {self.st_ino, "", ns(self.st_mtim), ns(self.st_ctim)};
    return state;
}

// Names, inodes and contents: what undo gives back (a rename moves the
// change time).
using Names = std::map<std::string, std::pair<ino_t, std::string>>;
// Works on a snapshot and not on a folder, so that a state kept from before an undo can still be
// compared after the folder has moved on.
Names names_in(const std::map<std::string, EntryState>& state) {
    Names names;
    for (const auto& [name, entry] : state)
        if (name != ".") names[name] = {entry.inode, entry.content};
    return names;
}
Names names_of(const TempDir& dir) { return names_in(state_of(dir)); }

// Names that are awkward to log and to read back: an invalid UTF-8 byte, an escape character, a
// tab, a right-to-left override and the log's own arrow. The PNG shares its stem with the first
// MP3.
void add_fixture(const TempDir& dir) {
    dir.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", mp3_with_tags("Zespół Testowy", "Pierwsza piosenka"));
    dir.add_file("087 [Zespół Testowy] Pierwsza piosenka.png", "obraz");
    // The same performer and title as the first file, in the name and in the tags, so a mode that
    // builds names from them can aim two files at one name. The added "2" keeps their contents
    // apart.
    dir.add_file("Drugi [Zespół Testowy] Pierwsza piosenka.mp3",
                 mp3_with_tags("Zespół Testowy", "Pierwsza piosenka") + "2");
    dir.add_file("01 [A -> B] x -> y.mp3", mp3_with_tags("A -> B", "x -> y"));
    dir.add_file("z\xFFy [Kto\x1B] Co.mp3", mp3_with_tags("Kto\x1B", "Co\tdalej"));
    dir.add_file("Tab\tnazwa -> Txt", "tabulator");
    dir.add_file("\u202Ebidi [Ktoś] Coś.mp3", mp3_with_tags("Ktoś", "Coś"));
    dir.add_file("bez tagów.mp3", silent_mp3());
    dir.add_folder("Katalog");
}

class EveryMode : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryMode, PlanPrintsWhatRunThenPrintsChangesNothingAndUndoGivesTheFolderBack) {
    TempDir scratch, dir;
    add_fixture(dir);
    const auto before = state_of(dir);
    const auto names_before = names_of(dir);

    const Result plan = kolvendar(scratch, {"plan", GetParam(), dir.path()});
    EXPECT_EQ(state_of(dir), before);
    const Result run = kolvendar(scratch, {"run", GetParam(), dir.path()});
    // The two statuses are compared with each other and not with 0: what matters here is that the
    // plan foretells the run, whatever its outcome.
    EXPECT_EQ(plan.status, run.status) << run.err;
    EXPECT_EQ(plan.out, run.out);
    // Guards the other checks: a run that renamed nothing would let the plan and undo comparisons
    // pass without proving anything.
    EXPECT_NE(names_of(dir), names_before);
    EXPECT_TRUE(run.out.starts_with("Rozpoczynam ")) << run.out;

    const std::string log = scratch.add_file("dziennik", run.out);
    const auto after_run = state_of(dir);
    const Result undo_plan = kolvendar(scratch, {"undo", "--plan", log});
    EXPECT_EQ(state_of(dir), after_run);
    const Result undo = kolvendar(scratch, {"undo", log});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(undo_plan.out, undo.out);
    EXPECT_EQ(names_of(dir), names_before);

    // The undo's log is a log: undone, it makes the run again.
    const Result redo = kolvendar(scratch, {"undo", scratch.add_file("cofnięcie", undo.out)});
    EXPECT_EQ(redo.status, 0) << redo.out << redo.err;
    // Compared by names, inodes and contents only, because the two undos have moved the change
    // times since after_run was taken.
    EXPECT_EQ(names_of(dir), names_in(after_run));
}

// Two modes are given by number and two by word, so one suite covers both spellings.
INSTANTIATE_TEST_SUITE_P(ByNumberAndByWord, EveryMode, ::testing::Values("1", "tagi", "3", "wielkie"));

TEST(KolvendarCommand, UsageErrorsExitTwoWithAPolishMessageAndNoLog) {
    TempDir scratch;
    // The folder in these calls exists, so "run 5" can only be refused for its mode, and the last
    // call only for its surplus argument.
    const std::vector<std::vector<std::string>> calls = {{},
                                                         {"zrób"},
                                                         {"run"},
                                                         {"run", "5", scratch.path()},
                                                         {"plan", "1"},
                                                         {"undo"},
                                                         {"undo", "--wszystko", "x"},
                                                         {"run", "1", scratch.path(), "nadmiar"}};
    for (const auto& args : calls) {
        const Result result = kolvendar(scratch, args);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Pomoc: kolvendar --help"), std::string::npos) << result.err;
    }
    EXPECT_EQ(kolvendar(scratch, {"--help"}).status, 0);
    EXPECT_NE(kolvendar(scratch, {"--help"}).out.find("kolvendar undo [--all] [--plan] <dziennik>"), std::string::npos);
    EXPECT_TRUE(kolvendar(scratch, {"--version"}).out.starts_with("kolvendar "));
}

TEST(KolvendarCommand, AFailedRunExitsOneWithTheWindowsErrorText) {
    TempDir scratch;
    for (const char* command : {"run", "plan"}) {
        // "brak" is never created. The opening line is on standard output before the failure is
        // met, and status 1 sets this apart from a usage error's 2.
        const Result result = kolvendar(scratch, {command, "male", scratch.path_of("brak")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out,
                  "Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: " + scratch.path_of("brak") + "\n\n");
        EXPECT_TRUE(result.err.starts_with("Wystąpił błąd podczas zmiany nazw: No such file or directory")) << result.err;
    }
}

TEST(KolvendarCommand, ACaseModeStoppedHalfWayIsPlannedAndTakenBackAsFarAsItWent) {
    TempDir scratch, dir;
    // In upper case "b" wants the name "B", which another file holds, so the run stops there. The
    // listing order decides whether "a" and "c" were renamed by then, so the test fixes no set of
    // names and only compares plan with run and the end with the start.
    for (const char* name : {"a", "b", "B", "c"}) dir.add_file(name, name);
    const auto names_before = names_of(dir);
    const Result plan = kolvendar(scratch, {"plan", "4", dir.path()});
    const Result run = kolvendar(scratch, {"run", "4", dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(plan.status, 1);
    EXPECT_EQ(plan.out, run.out);
    EXPECT_NE(run.err.find("File exists"), std::string::npos) << run.err;
    const Result undo = kolvendar(scratch, {"undo", scratch.add_file("dziennik", run.out)});
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(names_of(dir), names_before);
}

TEST(KolvendarCommand, UndoRefusesEntryByEntryWithATrueLineAndGoesOn) {
    TempDir scratch, dir;
    for (const char* name : {"a", "b", "c", "d"}) dir.add_file(name, name);
    const Result run = kolvendar(scratch, {"run", "wielkie", dir.path()});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(rename(dir.path_of("B").c_str(), dir.path_of("B2").c_str()), 0);  // renamed again
    ASSERT_EQ(unlink(dir.path_of("C").c_str()), 0);                             // removed
    dir.add_file("d", "nowy d");                                                // its old name taken
    const Result undo = kolvendar(scratch, {"undo", scratch.add_file("dziennik", run.out)});
    EXPECT_EQ(undo.status, 1);
    const std::string opening = "Rozpoczynam cofanie zmian nazw w katalogu: " + dir.path() + "\n\n";
    ASSERT_TRUE(undo.out.starts_with(opening)) << undo.out;
    // One line per rename, newest first, in the order the run's listing gave.
    std::vector<std::string> lines;
    for (std::size_t at = opening.size(), end; at < undo.out.size(); at = end + 1) {
        end = undo.out.find('\n', at);
        lines.push_back(undo.out.substr(at, end - at));
    }
    const std::string gone = ": wpisu nie ma już pod nową nazwą (zmieniono ją ponownie albo usunięto wpis)";
    // Sorted because the order of the lines follows the folder's listing. One refusal is enough
    // for status 1, although "A" did go back to "a".
    EXPECT_EQ(sorted(lines),
              (std::vector<std::string>{"Nie cofnięto zmiany: b -> B" + gone, "Nie cofnięto zmiany: c -> C" + gone,
                                        "Nie cofnięto zmiany: d -> D: dawną nazwę ma teraz inny wpis",
                                        "Zmieniono: A -> a"}));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"B2", "D", "a", "d"}));
    // The newcomer keeps its bytes and "D" keeps the old ones: a rename over the taken name would
    // have lost "nowy d".
    EXPECT_EQ(dir.content_of("d"), "nowy d");
    EXPECT_EQ(dir.content_of("D"), "d");
}

TEST(KolvendarCommand, UndoSplitsANameHoldingAnArrowOnlyWhereTheFolderTellsWhere) {
    TempDir scratch, dir;
    const std::string opening = "Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: " + dir.path() + "\n\n";
    // The line can be read as "a" renamed to "b -> c" or as "a -> b" renamed to "c". The text
    // alone cannot decide, so undo has to look at which new name exists.
    const std::string log = scratch.add_file("dziennik", opening + "Zmieniono: a -> b -> c\n");
    // Only "c" is there: the old name was "a -> b".
    dir.add_file("c", "c");
    Result undo = kolvendar(scratch, {"undo", log});
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a -> b"}));
    // Both "b -> c" and "c" are there, both old names free: refused, not guessed.
    dir.add_file("b -> c", "b -> c");
    ASSERT_EQ(rename(dir.path_of("a -> b").c_str(), dir.path_of("c").c_str()), 0);
    undo = kolvendar(scratch, {"undo", log});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.out.find("Nie cofnięto zmiany: a -> b -> c: wiersz jest niejednoznaczny"), std::string::npos)
        << undo.out;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"b -> c", "c"}));
}

TEST(KolvendarCommand, UndoTakesBackAnEntryLeftUnderATemporaryName) {
    TempDir scratch, dir;
    // The state after a run that stopped between its two steps: x had reached the temporary name
    // but not X. The log line names all three, and undo must find the entry under the middle one.
    dir.add_file(".kolvendar-4242-0", "x");
    const std::string log =
        scratch.add_file("dziennik", "Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: " + dir.path() +
                                         "\n\nZmieniam przez nazwę tymczasową: x -> .kolvendar-4242-0 -> X\n");
    const Result undo = kolvendar(scratch, {"undo", log});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"x"}));
    EXPECT_NE(undo.out.find("Zmieniono: .kolvendar-4242-0 -> x\n"), std::string::npos) << undo.out;
}

TEST(KolvendarCommand, WhatIsNotALogIsRefusedBeforeAnythingIsRenamed) {
    TempDir scratch, dir;
    dir.add_file("B", "b");
    const std::string opening = "Rozpoczynam zmianę wszystkich nazw na wielkie litery w katalogu: " + dir.path() + "\n\n";
    // A valid rename beside a bad line, a rename before the opening line, one without it, an empty
    // log, and a rename with no arrow. "B" really exists, so an undo that worked line by line
    // would already have made it "b" in the first case before meeting the foreign line. The
    // literals are wrapped in std::string to give the braced list one element type.
    for (const std::string& text :
         {opening + "Zmieniono: b -> B\nto nie jest wiersz dziennika\n", "Zmieniono: b -> B\n" + opening,
          std::string("Zmieniono: b -> B\n"), std::string(""), opening + "Zmieniono: bez strzałki\n"}) {
        const Result undo = kolvendar(scratch, {"undo", scratch.add_file("dziennik", text)});
        EXPECT_EQ(undo.status, 1) << text;
        EXPECT_EQ(undo.out, "") << text;
        EXPECT_NE(undo.err.find("To nie jest dziennik zmiany nazw"), std::string::npos) << undo.err;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"B"}));
    }
}

TEST(KolvendarCommand, UndoAllTakesBackEveryRunNewestFirst) {
    TempDir scratch, dir;
    dir.add_file("087 [Zespół] Piosenka.mp3", "1");
    dir.add_file("inny", "2");
    const auto names_before = names_of(dir);
    const Result first = kolvendar(scratch, {"run", "1", dir.path()});
    const Result second = kolvendar(scratch, {"run", "4", dir.path()});
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    // Two logs end to end, each with its own opening line. The first run makes
    // "ZESPÓŁ__Piosenka.mp3" and the second puts that in upper case, so the first run's new name
    // exists again only once the second is undone: the order must be newest first.
    const std::string log = scratch.add_file("dziennik", first.out + second.out);
    const Result last = kolvendar(scratch, {"undo", "--plan", log});
    // Without --all only the last run is planned back, so the first run's rename must not appear.
    EXPECT_EQ(last.out.find("ZESPÓŁ__Piosenka.mp3 -> 087"), std::string::npos) << last.out;
    const Result all = kolvendar(scratch, {"undo", "--all", log});
    EXPECT_EQ(all.status, 0) << all.out;
    EXPECT_EQ(names_of(dir), names_before);
}

}  // namespace

namespace {

// Makes plan and run comparable where their temporary names differ: "x -> .kolvendar-4242-0 -> X"
// becomes "x -> .kolvendar-N -> X". The name is taken to end at the next arrow. The search resumes
// at at + 1 because the replacement still begins with the same prefix and would otherwise be found
// forever.
std::string without_temporary_names(std::string text) {
    for (std::size_t at = text.find(".kolvendar-"); at != std::string::npos; at = text.find(".kolvendar-", at + 1)) {
        const std::size_t end = text.find(" -> ", at);
        text.replace(at, end - at, ".kolvendar-N");
    }
    return text;
}

// Leaves inode numbers out, unlike names_of, since FAT and exFAT store none.
std::map<std::string, std::string> contents_on(const MountedVolume& volume, const std::vector<std::string>& names) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : names) contents[name] = file_bytes(volume.path_of(name));
    return contents;
}

std::vector<std::string> listed_on(const MountedVolume& volume) { return sorted(listing_of(volume.path())); }

class OnFatAndExFat : public ::testing::TestWithParam<std::tuple<MountedVolume::Kind, const char*>> {};

// fusefat takes ASCII names only.
TEST_P(OnFatAndExFat, PlanIsTheRunAndUndoGivesTheNamesBack) {
    const auto& [kind, tryb] = GetParam();
    std::string why_not;
    const auto volume = MountedVolume::mount(kind, why_not);
    // A machine that cannot mount the volume skips the test with the reason. The skip also leaves
    // the test body, so `volume` can be dereferenced below.
    if (!volume) GTEST_SKIP() << MountedVolume::name_of(kind) << " volume not made here: " << why_not;
    // No two names are equal when case is ignored, as these volumes would treat them as one entry.
    // "male.txt" is already in lower case and "NOTATKI.TXT" in upper, so either mode meets both
    // changed and unchanged names. Each file holds its own name as content, which would expose two
    // files swapped by undo.
    for (const char* name : {"Abc.txt", "NOTATKI.TXT", "x -> Y.txt", "male.txt"})
        std::ofstream(volume->path_of(name), std::ios::binary) << name;
    TempDir scratch;
    const std::vector<std::string> before = listed_on(*volume);
    const auto contents_before = contents_on(*volume, before);
    const Result plan = kolvendar(scratch, {"plan", tryb, volume->path()});
    EXPECT_EQ(listed_on(*volume), before);
    const Result run = kolvendar(scratch, {"run", tryb, volume->path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(plan.status, run.status);
    EXPECT_EQ(without_temporary_names(plan.out), without_temporary_names(run.out));
    EXPECT_NE(listed_on(*volume), before);
    const Result undo = kolvendar(scratch, {"undo", scratch.add_file("dziennik", run.out)});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(listed_on(*volume), before);
    EXPECT_EQ(contents_on(*volume, before), contents_before);
}

INSTANTIATE_TEST_SUITE_P(CaseModes, OnFatAndExFat,
                         ::testing::Combine(::testing::Values(MountedVolume::Kind::fat, MountedVolume::Kind::exfat),
                                            ::testing::Values("male", "wielkie")),
                         [](const auto& info) {
                             // Names each of the four combinations by volume and mode, where the
                             // default would be a bare index.
                             return std::string(MountedVolume::name_of(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param);
                         });

}  // namespace
