// A signal that asks the program to end, sent during a run: it waits until
// the entry at hand is renamed and logged, then ends the program as the
// signal does. Each case runs in a child process (a death test), which the
// signal ends; the test then reads the child's log and directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "mp3_files.hpp"
#include "rename_faults.hpp"
#include "run_fixture.hpp"

namespace {

struct SignalCase {
    const char* name;
    int signal;
    const char* option_value;
    int signal_after_rename;  // the rename right after which it is sent
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// Every signal whose default action ends the process and that can be caught.
const SignalCase kSignalCases[] = {
    {"term_in_case_mode", SIGTERM, "male_litery", 2},
    {"hup_in_case_mode", SIGHUP, "male_litery", 2},
    {"int_in_case_mode", SIGINT, "male_litery", 2},
    {"quit_in_case_mode", SIGQUIT, "male_litery", 2},
    {"usr1_in_case_mode", SIGUSR1, "male_litery", 2},
    {"usr2_in_case_mode", SIGUSR2, "male_litery", 2},
    {"alrm_in_case_mode", SIGALRM, "male_litery", 2},
    {"vtalrm_in_case_mode", SIGVTALRM, "male_litery", 2},
    {"prof_in_case_mode", SIGPROF, "male_litery", 2},
    {"xcpu_in_case_mode", SIGXCPU, "male_litery", 2},
    {"pwr_in_case_mode", SIGPWR, "male_litery", 2},
    {"stkflt_in_case_mode", SIGSTKFLT, "male_litery", 2},
    {"io_in_case_mode", SIGIO, "male_litery", 2},
    {"rtmin_in_case_mode", SIGRTMIN, "male_litery", 2},
    {"rtmax_in_case_mode", SIGRTMAX, "male_litery", 2},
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

// Once a run is over, a signal acts at once, as it did before the run:
// those held, and SIGXFSZ, ignored during the run.
TEST_F(SignalsAndRuns, EndsTheProgramAtOnceAfterARun) {
    dir.add_file("A.TXT");
    for (const int signal : {SIGTERM, SIGUSR1, SIGRTMIN, SIGXFSZ}) {
        EXPECT_EXIT(
            {
                run_mode("male_litery");
                std::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "")
            << strsignal(signal);
    }
}

namespace {

// Notes in a file each box a child process showed, then records it as the
// scripted boxes do.
class BoxesNoted final : public Dialogs {
public:
    BoxesNoted(ScriptedDialogs& record, std::string notes) : record_(record), notes_(std::move(notes)) {}
    // Sent while each box is open, where not 0.
    int signal_in_box = 0;
    QString choose_directory(QWidget* parent, const QString& title) override {
        return record_.choose_directory(parent, title);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        note("warning;");
        record_.warning(parent, title, text);
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        note("information;");
        record_.information(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        note("error;");
        record_.error(parent, title, text);
    }

private:
    void note(const char* box) const {
        std::ofstream(notes_, std::ios::app) << box;
        if (signal_in_box != 0) {
            std::raise(signal_in_box);
            std::ofstream(notes_, std::ios::app) << "went on;";
        }
    }
    ScriptedDialogs& record_;
    std::string notes_;
};

}  // namespace

// A signal that comes during the run's last entry ends the program once
// that entry is logged, before the run's box: no box tells of a run as
// completed that the signal ended.
TEST_F(SignalsAndRuns, ASignalDuringTheLastEntryEndsTheProgramBeforeTheRunsBox) {
    for (const char* name : {"A.TXT", "B.TXT"}) dir.add_file(name);
    TempDir notes_dir;
    const std::string notes = notes_dir.add_file("boxes");
    BoxesNoted boxes(dialogs, notes);
    app.reset();
    window = std::make_unique<QWidget>();
    app = std::make_unique<FileRenamerApp>(*window, boxes, log.log(), with_rename_faults(rename_faults));
    const auto run_with_signal = [&] {
        rename_faults.signals_after_rename = {{SIGTERM, 2}};
        run_mode("male_litery");
        std::_Exit(0);
    };
    EXPECT_EXIT(run_with_signal(), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(file_bytes(notes), "");
    EXPECT_EQ(log.lines().size(), 2u + 2u) << join_lines(log.lines());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A signal that comes while the run's box is open, completed or failed,
// ends the program at once: the box shows no more than what happened.
TEST_F(SignalsAndRuns, ASignalThatComesWhileTheRunsBoxIsOpenActsAtOnce) {
    dir.add_file("A.TXT");
    TempDir notes_dir;
    for (const auto& [directory, box] : {std::pair{dir.path(), "information;"}, {dir.path_of("gone"), "error;"}}) {
        const std::string notes = notes_dir.add_file("boxes");
        BoxesNoted boxes(dialogs, notes);
        boxes.signal_in_box = SIGTERM;
        app.reset();
        window = std::make_unique<QWidget>();
        app = std::make_unique<FileRenamerApp>(*window, boxes, log.log(), with_rename_faults(rename_faults));
        EXPECT_EXIT(
            {
                run_mode("male_litery", directory);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGTERM), "")
            << box;
        EXPECT_EQ(file_bytes(notes), box);
    }
}

// A signal that reports a fault of the program itself acts where it arises:
// the run is not carried on past it, so the rename just made has no line.
TEST_F(SignalsAndRuns, AFaultOfTheProgramEndsItAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports these itself and exits instead.
    const std::initializer_list<int> faults = {SIGILL, SIGTRAP, SIGSYS, SIGABRT};
#else
    const std::initializer_list<int> faults = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT};
#endif
    for (const int signal : faults) {
        const std::string folder = dir.add_folder("f" + std::to_string(signal));
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            dir.add_file(folder.substr(dir.path().size() + 1) + "/" + name);
        const auto run_with_fault = [&] {
            rename_faults.signals_after_rename = {{signal, 1}};
            run_mode("male_litery", folder);
        };
        EXPECT_EXIT(run_with_fault(), ::testing::KilledBySignal(signal), "") << strsignal(signal);
        EXPECT_EQ(log.lines().size(), 2u) << strsignal(signal) << "\n" << join_lines(log.lines());
        ASSERT_EQ(ftruncate(log.fd(), 0), 0);
        ASSERT_EQ(lseek(log.fd(), 0, SEEK_SET), 0);
    }
}

// A file size limit that the log crosses fails the line that crosses it
// (EFBIG), as a full volume would: the entry goes back, and the window
// tells the failure. Without SIGXFSZ ignored, the limit ends the program in
// the middle of the line with the entry renamed.
TEST_F(SignalsAndRuns, AFileSizeLimitFailsTheLineAndTheProgramGoesOn) {
    for (const char* name : {"A.TXT", "B.TXT"}) dir.add_file(name);
    const auto before = dir.names();
    const auto run_under_limit = [&] {
        const std::string opening =
            "Rozpoczynam zmianę wszystkich nazw na małe litery w katalogu: " + dir.path() + "\n\n";
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = opening.size() + 6;  // within the first rename's line
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
        run_mode("male_litery");
        const bool put_back = dir.names() == before;
        const bool told = !dialogs.shown.empty() && dialogs.shown.back().kind == ShownDialog::Kind::error &&
                          dialogs.shown.back().text.contains(QString::fromStdString(std::strerror(EFBIG)));
        const std::vector<std::string> lines = log.lines();
        const bool cut_back = lines.size() == 2 && lines[1].empty();
        std::_Exit(put_back && told && cut_back ? 0 : 1);
    };
    EXPECT_EXIT(run_under_limit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.names(), before);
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
