// Whether a path given as text, with U+FFFD where bytes were not UTF-8, may
// stand for other bytes than its own: in any of its components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/undecodable_path.hpp"
#include "temp_dir.hpp"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

struct PathCase {
    const char* name;
    std::vector<std::string> folders;  // made in order, each path under the test's directory
    std::vector<std::string> files;
    std::string text;  // the path as the text gives it, under the test's directory
    bool may_stand_for_other_bytes;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

const PathCase kPathCases[] = {
    {"no_replacement_character_needs_no_look", {}, {}, "nowhere/at/all", false},
    {"undecodable_folder_inside_the_path", {"a\xFF", "a\xFF/sub"}, {}, "a" + kReplacement + "/sub", true},
    {"undecodable_folder_at_the_end", {"a\xFF"}, {}, "a" + kReplacement, true},
    {"real_replacement_character_inside_the_path",
     {"b" + kReplacement, "b" + kReplacement + "/sub"},
     {},
     "b" + kReplacement + "/sub",
     false},
    // Any entry that reads as the text may be what the chooser showed.
    {"undecodable_file_beside_the_folder", {"c" + kReplacement}, {"c\xFE"}, "c" + kReplacement, true},
    {"other_undecodable_name_in_the_parent", {"d" + kReplacement, "e\xFF"}, {}, "d" + kReplacement, false},
    // Each run of undecodable bytes, and of U+FFFD beside them, shows as one
    // U+FFFD; runs apart from each other show as one each.
    {"run_of_undecodable_bytes_shows_as_one", {"g\xFF\xFE"}, {}, "g" + kReplacement, true},
    {"several_runs_in_one_name", {"h\xFFx\xFE\xFD"}, {}, "h" + kReplacement + "x" + kReplacement, true},
    {"one_run_does_not_read_as_two", {"h\xFFx"}, {}, "h" + kReplacement + "x" + kReplacement, false},
    {"undecodable_bytes_beside_a_real_replacement_character", {"i\xFF" + kReplacement}, {}, "i" + kReplacement, true},
    {"last_run_a_real_replacement_character", {"\xFFz" + kReplacement}, {}, kReplacement + "z" + kReplacement, true},
    {"undecodable_folder_after_a_real_replacement_character",
     {"m" + kReplacement, "m" + kReplacement + "/n\xFF"},
     {},
     "m" + kReplacement + "/n" + kReplacement,
     true},
    // A parent that cannot be listed (here: gone) cannot tell.
    {"unlistable_parent_cannot_tell", {}, {}, "gone/f" + kReplacement, true},
};

}  // namespace

class UndecodablePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(UndecodablePath, IsToldByTheEntriesThatReadAsTheText) {
    const PathCase& c = GetParam();
    TempDir dir;
    for (const std::string& folder : c.folders) dir.add_folder(folder);
    for (const std::string& file : c.files) dir.add_file(file);
    EXPECT_EQ(renamer::may_stand_for_undecodable_bytes(dir.path_of(c.text)), c.may_stand_for_other_bytes);
}

INSTANTIATE_TEST_SUITE_P(, UndecodablePath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });
