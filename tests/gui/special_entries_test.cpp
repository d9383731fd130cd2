// Entries that are not plain files: a folder, a dangling symbolic link and a
// FIFO are renamed like any entry by the modes that work on names, and keep
// their kind and what they hold. The tag mode refuses each of them without
// blocking on the FIFO, and refuses a huge sparse non-audio file without
// reading it whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "fault_fixture.hpp"

namespace {

enum class Kind { folder, dangling_link, fifo };

struct SpecialEntry {
    Kind kind;
    std::string name;
    std::string new_name;
};

constexpr const char* kLinkTarget = "Brak-Celu";
constexpr const char* kInsideFolder = "Wnętrze.txt";

void make(const TempDir& dir, const SpecialEntry& e) {
    switch (e.kind) {
    case Kind::folder:
        dir.add_folder(e.name);
        dir.add_file(e.name + "/" + kInsideFolder, "środek");
        break;
    case Kind::dangling_link:
        dir.add_symlink(e.name, kLinkTarget);
        break;
    case Kind::fifo:
        ASSERT_EQ(mkfifo(dir.path_of(e.name).c_str(), 0600), 0);
        break;
    }
}

// The entry under `name` is still of its kind and holds what it held.
void expect_intact(const TempDir& dir, Kind kind, const std::string& name) {
    struct stat info;
    ASSERT_EQ(lstat(dir.path_of(name).c_str(), &info), 0) << name;
    switch (kind) {
    case Kind::folder: {
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << name;
        EXPECT_EQ(dir.content_of(name + "/" + kInsideFolder), "środek")
            << "the names inside a renamed folder do not change";
        break;
    }
    case Kind::dangling_link: {
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
        char target[PATH_MAX];
        const ssize_t n = readlink(dir.path_of(name).c_str(), target, sizeof target);
        EXPECT_EQ(std::string(target, n > 0 ? static_cast<size_t>(n) : 0), kLinkTarget);
        break;
    }
    case Kind::fifo:
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << name;
        break;
    }
}

struct NameModeCase {
    Mode mode;
    std::vector<SpecialEntry> entries;
};

void PrintTo(const NameModeCase& c, std::ostream* out) { *out << name_of(c.mode); }

class SpecialEntriesByName : public FaultRun, public ::testing::WithParamInterface<NameModeCase> {};

TEST_P(SpecialEntriesByName, AreRenamedAndKeepTheirKind) {
    const NameModeCase& c = GetParam();
    for (const SpecialEntry& e : c.entries) make(dir, e);

    run_mode(option_of(c.mode));

    std::vector<std::string> expected;
    for (const SpecialEntry& e : c.entries) expected.push_back(e.new_name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected) << join_lines(entry_lines());
    for (const SpecialEntry& e : c.entries) expect_intact(dir, e.kind, e.new_name);
    std::vector<std::string> lines = entry_lines();
    std::vector<std::string> expected_lines;
    for (const SpecialEntry& e : c.entries) expected_lines.push_back("Zmieniono: " + e.name + " -> " + e.new_name);
    std::sort(lines.begin(), lines.end());
    std::sort(expected_lines.begin(), expected_lines.end());
    EXPECT_EQ(lines, expected_lines);
    expect_completed_run(3);
}

INSTANTIATE_TEST_SUITE_P(, SpecialEntriesByName,
                         ::testing::Values(NameModeCase{Mode::performer_pattern,
                                                        {{Kind::folder, "[Zespół] Katalog.mp3", "ZESPÓŁ__Katalog.mp3"},
                                                         {Kind::dangling_link, "[Zespół] Link.mp3", "ZESPÓŁ__Link.mp3"},
                                                         {Kind::fifo, "[Zespół] Kolejka.mp3", "ZESPÓŁ__Kolejka.mp3"}}},
                                           NameModeCase{Mode::lower_case,
                                                        {{Kind::folder, "Katalog", "katalog"},
                                                         {Kind::dangling_link, "Link", "link"},
                                                         {Kind::fifo, "Kolejka.MP3", "kolejka.mp3"}}},
                                           NameModeCase{Mode::upper_case,
                                                        {{Kind::folder, "Katalog", "KATALOG"},
                                                         {Kind::dangling_link, "Link", "LINK"},
                                                         {Kind::fifo, "Kolejka.mp3", "KOLEJKA.MP3"}}}),
                         [](const auto& info) { return name_of(info.param.mode); });

// Bytes this process has read so far, through any read call.
long long bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

class SpecialEntriesInTagMode : public FaultRun {};

TEST_F(SpecialEntriesInTagMode, EachIsRefusedAndTheRunGoesOn) {
    const SpecialEntry specials[] = {{Kind::folder, "katalog.mp3", ""},
                                     {Kind::dangling_link, "link.mp3", ""},
                                     {Kind::fifo, "x.mp3", ""}};
    for (const SpecialEntry& e : specials) make(dir, e);
    // Several hundred megabytes that take no room on the disk and hold no audio.
    constexpr off_t kSparseSize = 768LL * 1024 * 1024;
    {
        const int fd = open(dir.path_of("big.mp3").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kSparseSize), 0);
        close(fd);
    }
    dir.add_file("utwór.mp3", mp3_with_tags("Zespół", "Raz"));

    const long long read_before = bytes_read_so_far();
    run_mode(option_of(Mode::id3_tags));
    const long long read_during_run = bytes_read_so_far() - read_before;

    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ZESPÓŁ__Raz.mp3", "big.mp3", "katalog.mp3", "link.mp3", "x.mp3"}));
    for (const SpecialEntry& e : specials) expect_intact(dir, e.kind, e.name);
    struct stat big;
    ASSERT_EQ(stat(dir.path_of("big.mp3").c_str(), &big), 0);
    EXPECT_EQ(big.st_size, kSparseSize);

    // One failure line for each refused entry, naming it by its path.
    const std::vector<std::string> lines = entry_lines();
    EXPECT_EQ(lines.size(), 5u) << join_lines(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zmieniono: utwór.mp3 -> ZESPÓŁ__Raz.mp3"), 1) << join_lines(lines);
    for (const char* refused : {"katalog.mp3", "link.mp3", "x.mp3", "big.mp3"}) {
        const std::string start = std::string("Błąd podczas przetwarzania pliku ") + refused + ": ";
        const std::string path_end = "'" + dir.path_of(refused) + "'";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(start) && l.ends_with(path_end); }),
                  1)
            << refused << "\n"
            << join_lines(lines);
    }
    // The link's target is missing: the system's own failure text.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Błąd podczas przetwarzania pliku link.mp3: " + system_text(ENOENT) + ": '" +
                             dir.path_of("link.mp3") + "'"),
              1);
    expect_completed_run(1);

    // The sparse file was looked at, not read through: the whole run read a
    // small fraction of its size.
    ASSERT_GE(read_before, 0) << "/proc/self/io is needed";
    EXPECT_LT(read_during_run, kSparseSize / 16);
}

}  // namespace
