// Another program removes or renames an entry after the listing and before
// its turn. To catch the run at exactly that point, without sleeping, the log
// is a pipe in packet mode with room for one packet: each line waits until a
// reader thread has taken the one before. The reader takes the opening line,
// so the run lists the directory and renames its first entry, and then has to
// wait at that entry's success line. The reader waits (inotify) for that
// rename, disturbs the other entry, and only then lets the run go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

#include "fault_fixture.hpp"
#include "one_line_at_a_time_log.hpp"

namespace {

enum class Disturbance { removed, renamed };

struct ConcurrentCase {
    Mode mode;
    Disturbance disturbance;
};

void PrintTo(const ConcurrentCase& c, std::ostream* out) {
    *out << name_of(c.mode) << (c.disturbance == Disturbance::removed ? ", entry removed" : ", entry renamed");
}

constexpr const char* kMovedAwayName = "przeniesiony.bin";

// What the reader thread saw and did.
struct ReaderRecord {
    std::vector<std::string> lines;
    std::string first_renamed;  // its new name, as inotify reported it
    std::string fault;
};

class ConcurrentChange : public FaultRun, public ::testing::WithParamInterface<ConcurrentCase> {};

TEST_P(ConcurrentChange, EntryGoneBeforeItsTurnFailsAloneOrEndsTheRunAsTheModeDoes) {
    const ConcurrentCase c = GetParam();
    const Layout layout = layout_for(c.mode);
    add_entries(layout);
    OneLineAtATimeLog stepped;
    ASSERT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
    const RenameWatch renames(dir.path());
    ASSERT_TRUE(renames.ready());
    log_to(stepped.write_fd());
    const std::vector<std::string> new_names = new_names_of(layout);
    const int lines_before = layout.lines_before_first_rename(dir.listing());
    ReaderRecord record;
    std::thread reader([&] {
        // All but the last line before the first rename, so that the run
        // waits right after it, whatever the listing order.
        stepped.take_lines(lines_before - 1, record.lines);
        record.first_renamed = renames.wait_for_rename_to(new_names);
        if (record.first_renamed.empty()) {
            record.fault = "the run renamed nothing";
        } else {
            const Entry& other = layout.targets[record.first_renamed == layout.targets[0].new_name ? 1 : 0];
            const std::string path = dir.path_of(other.name);
            const int done = c.disturbance == Disturbance::removed
                                 ? unlink(path.c_str())
                                 : std::rename(path.c_str(), dir.path_of(kMovedAwayName).c_str());
            if (done != 0) record.fault = "the other entry could not be disturbed";
        }
        std::string line;
        while (stepped.take_line(line)) record.lines.push_back(line);
    });
    run_mode(option_of(c.mode));
    stepped.close_writer();
    reader.join();

    ASSERT_EQ(record.fault, "");
    const bool first_is_0 = record.first_renamed == layout.targets[0].new_name;
    const Entry& first = layout.targets[first_is_0 ? 0 : 1];
    const Entry& gone = layout.targets[first_is_0 ? 1 : 0];

    std::vector<std::string> expected_names = {first.new_name, layout.bystander.name};
    if (c.disturbance == Disturbance::renamed) expected_names.push_back(kMovedAwayName);
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(dir.names(), expected_names);
    EXPECT_EQ(dir.content_of(first.new_name), first.content);
    EXPECT_EQ(dir.content_of(layout.bystander.name), layout.bystander.content);
    if (c.disturbance == Disturbance::renamed) {
        EXPECT_EQ(dir.content_of(kMovedAwayName), gone.content);
    }

    // The entry lines: past the opening line and the empty line, and without
    // the bystander's skip line, whose place depends on the listing order.
    std::vector<std::string> entry_lines;
    for (size_t i = 2; i < record.lines.size(); ++i) {
        if (record.lines[i].rfind("Pominięto plik " + layout.bystander.name + ":", 0) != 0)
            entry_lines.push_back(record.lines[i]);
    }
    const std::string success = "Zmieniono: " + first.name + " -> " + first.new_name;
    const std::string rename_failure =
        system_text(ENOENT) + ": '" + dir.path_of(gone.name) + "' -> '" + dir.path_of(gone.new_name) + "'";
    switch (c.mode) {
    case Mode::performer_pattern:
        EXPECT_EQ(entry_lines, (std::vector<std::string>{success, "Błąd podczas zmiany nazwy pliku " + gone.name +
                                                                      ": " + rename_failure}))
            << join_lines(record.lines);
        expect_completed_run(1);
        break;
    case Mode::id3_tags: {
        // The entry's tags may have been read ahead of its turn: then its
        // rename finds it missing, else the tag reader does.
        const std::string failure = "Błąd podczas przetwarzania pliku " + gone.name + ": ";
        const std::string read_failure = system_text(ENOENT) + ": '" + dir.path_of(gone.name) + "'";
        const std::vector<std::string> read_ahead{success, failure + rename_failure};
        const std::vector<std::string> read_in_turn{success, failure + read_failure};
        EXPECT_TRUE(entry_lines == read_ahead || entry_lines == read_in_turn) << join_lines(record.lines);
        expect_completed_run(1);
        break;
    }
    case Mode::lower_case:
    case Mode::upper_case:
        EXPECT_EQ(entry_lines, std::vector<std::string>{success}) << join_lines(record.lines);
        expect_failed_run(rename_failure);
        break;
    }
}

std::vector<ConcurrentCase> every_mode_and_disturbance() {
    std::vector<ConcurrentCase> cases;
    for (Mode mode : kEveryMode)
        for (Disturbance d : {Disturbance::removed, Disturbance::renamed}) cases.push_back({mode, d});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, ConcurrentChange, ::testing::ValuesIn(every_mode_and_disturbance()),
                         [](const ::testing::TestParamInfo<ConcurrentCase>& info) {
                             return name_of(info.param.mode) +
                                    (info.param.disturbance == Disturbance::removed ? "_EntryRemoved" : "_EntryRenamed");
                         });

}  // namespace
