// The chosen directory is exchanged for a link to a decoy directory, whose
// entries bear the same names, after the first few renames of a run. A run
// works on the directory it opened: it goes on renaming the chosen one, never
// touches the decoy, and its log tells only of renames that happened there.
// The log is stepped one line at a time, so the swap comes at a known point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <thread>

#include "fault_fixture.hpp"
#include "one_line_at_a_time_log.hpp"

namespace {

constexpr int kEntries = 300;
constexpr int kRenamesBeforeTheSwap = 5;

// Entry `i` of a directory for this mode: every one of them is renamed.
Entry numbered_entry(const RenameMode& mode, int i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    const std::string n = number;
    const std::string english = english_name(mode);
    if (english == "performer_pattern") return {"[Zespół] utwór " + n + ".mp3", "", "ZESPÓŁ__utwór_" + n + ".mp3"};
    if (english == "id3_tags")
        return {"plik " + n + ".mp3", mp3_with_tags("Zespół", "Utwor " + n), "ZESPÓŁ__Utwor_" + n + ".mp3"};
    if (english == "lower_case") return {"UTWÓR_" + n + ".TXT", "", "utwór_" + n + ".txt"};
    return {"utwór_" + n + ".txt", "", "UTWÓR_" + n + ".TXT"};
}

class DirectorySwappedMidRun : public FaultRun, public ::testing::WithParamInterface<RenameMode> {};

TEST_P(DirectorySwappedMidRun, RunGoesOnInTheChosenDirectoryAndLeavesTheDecoyAlone) {
    const RenameMode& mode = GetParam();
    const std::string chosen = dir.add_folder("wybrany");
    const std::string decoy = dir.add_folder("podstawiony");
    const std::string link = dir.add_symlink("zamiennik", "podstawiony");
    std::vector<std::string> old_names, new_names, success_lines;
    for (int i = 0; i < kEntries; ++i) {
        const Entry e = numbered_entry(mode, i);
        dir.add_file("wybrany/" + e.name, e.content);
        dir.add_file("podstawiony/" + e.name, e.content);
        old_names.push_back(e.name);
        new_names.push_back(e.new_name);
        success_lines.push_back("Zmieniono: " + e.name + " -> " + e.new_name);
    }
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    log_to(stepped.write_fd());
    std::vector<std::string> lines;
    int swap_error = -1;
    std::thread reader([&] {
        // The opening line, the empty line and the first success lines.
        if (stepped.take_lines(2 + kRenamesBeforeTheSwap, lines))
            swap_error = renameat2(AT_FDCWD, chosen.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
        std::string line;
        while (stepped.take_line(line)) lines.push_back(line);
    });
    run_mode(mode.option_value, chosen);
    stepped.close_writer();
    reader.join();

    ASSERT_EQ(swap_error, 0) << "the directories could not be exchanged";
    // "zamiennik" is now the chosen directory, "wybrany" the link to the decoy.
    EXPECT_EQ(sorted(listing_of(decoy)), sorted(old_names));
    EXPECT_EQ(sorted(listing_of(link)), sorted(new_names));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].rfind("Rozpoczynam ", 0) == 0 && lines[0].size() > chosen.size() &&
                lines[0].compare(lines[0].size() - chosen.size(), chosen.size(), chosen) == 0)
        << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(sorted(std::vector<std::string>(lines.begin() + 2, lines.end())), sorted(success_lines))
        << join_lines(lines);
    expect_completed_run(kEntries);
}

INSTANTIATE_TEST_SUITE_P(, DirectorySwappedMidRun, ::testing::ValuesIn(kRenameModes), english_name_of);

}  // namespace
