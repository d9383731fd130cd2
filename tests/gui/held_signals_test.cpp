// A signal that asks the program to end, sent during a run: it waits until
// the entry at hand is renamed and logged, then ends the program as the
// signal does. Each case runs in a child process (a death test), which the
// signal ends; the test then reads the child's log and directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "mp3_files.hpp"
#include "run_fixture.hpp"

namespace {

struct SignalCase {
    const char* name;
    int signal;
    const char* option_value;
    int signal_after_rename;  // the rename right after which it is sent
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase kSignalCases[] = {
    {"term_in_case_mode", SIGTERM, "male_litery", 2},
    {"hup_in_case_mode", SIGHUP, "male_litery", 2},
    {"int_in_case_mode", SIGINT, "male_litery", 2},
    // After the image's rename: the MP3 file that goes with it is the same
    // entry, so it is renamed and logged too.
    {"term_between_image_and_mp3", SIGTERM, "wzorzec_z_tagow", 1},
};

// "Zmieniono: a -> b" as {a, b}.
std::pair<std::string, std::string> rename_in(const std::string& line) {
    const std::string prefix = "Zmieniono: ", arrow = " -> ";
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::size_t at = line.find(arrow);
    if (line.rfind(prefix, 0) != 0 || at == std::string::npos) return {};
    return {line.substr(prefix.size(), at - prefix.size()), line.substr(at + arrow.size())};
}

}  // namespace

class SignalDuringARun : public RunFixture, public ::testing::WithParamInterface<SignalCase> {
protected:
    SignalDuringARun() { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_P(SignalDuringARun, EndsTheProgramOnlyOnceTheEntryAtHandIsLogged) {
    const SignalCase& c = GetParam();
    const bool tags = std::string(c.option_value) == "wzorzec_z_tagow";
    if (tags) {
        dir.add_file("piosenka.mp3", mp3_with_tags("Zespol", "Tytul"));
        dir.add_file("piosenka.png", "obraz");
    } else {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"}) dir.add_file(name);
    }
    const std::vector<std::string> before = dir.names();

    const auto run_with_signal = [&] {
        rename_faults.signals_after_rename = {{c.signal, c.signal_after_rename}};
        run_mode(c.option_value);
    };
    EXPECT_EXIT(run_with_signal(), ::testing::KilledBySignal(c.signal), "");

    // The run ended with the entry at hand: two renames either way (two
    // entries of the case mode; the image and its MP3 file), each logged.
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u + 2u) << join_lines(lines);
    std::set<std::string> names(before.begin(), before.end());
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto [from, to] = rename_in(lines[i]);
        ASSERT_EQ(names.erase(from), 1u) << lines[i];
        names.insert(to);
    }
    const std::vector<std::string> after = dir.names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), after) << join_lines(lines);
    if (tags) {
        EXPECT_EQ(after, (std::vector<std::string>{"ZESPOL__Tytul.mp3", "ZESPOL__Tytul.png"}));
    }
}

INSTANTIATE_TEST_SUITE_P(, SignalDuringARun, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SignalsAndRuns : public RunFixture {
protected:
    SignalsAndRuns() { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// Once a run is over, a signal acts at once, as it did before the run.
TEST_F(SignalsAndRuns, EndsTheProgramAtOnceAfterARun) {
    dir.add_file("A.TXT");
    EXPECT_EXIT(
        {
            run_mode("male_litery");
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// A signal the program was started to ignore (nohup) is ignored in a run
// too, and the others are still held after it came.
TEST_F(SignalsAndRuns, AnIgnoredSignalStaysIgnoredAndTheOthersHeld) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) dir.add_file(name);
    const auto run_ignoring_hangup = [&] {
        std::signal(SIGHUP, SIG_IGN);
        rename_faults.signals_after_rename = {{SIGHUP, 1}, {SIGTERM, 2}};
        run_mode("male_litery");
    };
    EXPECT_EXIT(run_ignoring_hangup(), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(log.lines().size(), 2u + 2u) << join_lines(log.lines());
}
