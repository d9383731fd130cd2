// The log cannot be written: a full device, or a pipe whose reader has gone
// (SIGPIPE ignored, as the program does). A run then fails at its opening
// line, before it renames anything, and the window reports the failure. A log
// that breaks in the middle of a run ends the run at the line that failed,
// with the rename whose line it was undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fault_fixture.hpp"

namespace {

enum class Sink { full_device, broken_pipe };

struct LogFailureCase {
    Sink sink;
    Mode mode;
};

void PrintTo(const LogFailureCase& c, std::ostream* out) {
    *out << (c.sink == Sink::full_device ? "/dev/full" : "broken pipe") << ", " << name_of(c.mode);
}

class LogFailure : public FaultRun, public ::testing::WithParamInterface<LogFailureCase> {
protected:
    ~LogFailure() override {
        if (log_fd_ >= 0) close(log_fd_);
    }

    // The descriptor the log writes to, and the failure its writes get.
    int open_sink(Sink sink) {
        if (sink == Sink::full_device) {
            log_fd_ = open("/dev/full", O_WRONLY | O_CLOEXEC);
            return ENOSPC;
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return 0;
        close(ends[0]);
        log_fd_ = ends[1];
        return EPIPE;
    }

    int log_fd_ = -1;
};

TEST_P(LogFailure, ChangesNothingAndReportsTheFailure) {
    const LogFailureCase c = GetParam();
    dir.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", mp3_with_tags("Zespół", "Tytuł"));
    dir.add_file("Notatki.TXT", "notatki");
    const auto before = dir.names();
    const int expected_error = open_sink(c.sink);
    ASSERT_GE(log_fd_, 0);
    log_to(log_fd_);

    run_mode(option_of(c.mode));

    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.content_of("Notatki.TXT"), "notatki");
    expect_failed_run(system_text(expected_error));
    // The one failure is reported once: no second box follows the first.
    EXPECT_EQ(std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                            [](const ShownDialog& d) { return d.kind != ShownDialog::Kind::choose_directory; }),
              1);
}

std::vector<LogFailureCase> every_sink_and_mode() {
    std::vector<LogFailureCase> cases;
    for (Sink sink : {Sink::full_device, Sink::broken_pipe})
        for (Mode mode : kEveryMode) cases.push_back({sink, mode});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, LogFailure, ::testing::ValuesIn(every_sink_and_mode()),
                         [](const ::testing::TestParamInfo<LogFailureCase>& info) {
                             return std::string(info.param.sink == Sink::full_device ? "FullDevice" : "BrokenPipe") +
                                    "_" + name_of(info.param.mode);
                         });

class LogBreaksMidRun : public LogBreaksAtRename, public ::testing::WithParamInterface<Mode> {};

// The log's reader goes away right after the first rename, while the run
// waits to write that rename's success line: the entry goes back under its
// old name, and the run ends there.
TEST_P(LogBreaksMidRun, RunEndsAtTheFailedLineWithTheEntryPutBack) {
    const Layout layout = layout_for(GetParam());
    add_entries(layout);
    const auto before = dir.names();
    const int lines_before = layout.lines_before_first_rename(dir.listing());
    const std::string first_renamed =
        run_breaking_log_at_rename(option_of(GetParam()), lines_before - 1, new_names_of(layout));

    ASSERT_NE(first_renamed, "") << "the run renamed nothing";
    EXPECT_EQ(dir.names(), before);
    for (const Entry& e : layout.targets) EXPECT_TRUE(dir.content_of(e.name) == e.content) << e.name;
    expect_failed_run(system_text(EPIPE));
}

INSTANTIATE_TEST_SUITE_P(, LogBreaksMidRun, ::testing::ValuesIn(kEveryMode),
                         [](const auto& info) { return name_of(info.param); });

// A log whose line that begins with `prefix` gets `first_write` bytes into
// the destination and then fails with ENOSPC, as a full volume does; and
// whose writes take nothing at all where `takes_nothing` (a FUSE file whose
// write answers 0). Gives up after many writes, so that a log that would ask
// for ever fails the test instead of hanging it.
class DestinationLog : public renamer::ConsoleLog {
public:
    DestinationLog(int fd, std::string prefix, size_t first_write, bool takes_nothing = false)
        : ConsoleLog(fd), prefix_(std::move(prefix)), first_write_(first_write), takes_nothing_(takes_nothing) {}

protected:
    ssize_t write_some(const char* data, size_t size) override {
        if (++writes_ > 100000) throw std::runtime_error("the log keeps writing");
        if (takes_nothing_) return 0;
        const std::string_view line(data, size);
        if (failing_ || line.starts_with(prefix_)) {
            if (failing_) {
                errno = ENOSPC;
                return -1;
            }
            failing_ = true;
            return ConsoleLog::write_some(data, std::min(size, first_write_));
        }
        return ConsoleLog::write_some(data, size);
    }

private:
    std::string prefix_;
    size_t first_write_;
    bool takes_nothing_;
    bool failing_ = false;
    long writes_ = 0;
};

// kolvendar-renamer 1<>keep.dat: standard output opened read-write over an
// existing file, on a full volume. The log's bytes went over the file's
// start; the rest of it is not the log's and stays, and so does the part of
// the line that went, as the box says.
TEST_F(FaultRun, LogOpenedOverAnOldFileKeepsItsOtherBytes) {
    const Layout layout = layout_for(Mode::lower_case);
    add_entries(layout);
    const auto before = dir.names();
    TempDir elsewhere;
    const std::string old_content(64 * 1024, 'k');
    const std::string keep = elsewhere.add_file("keep.dat", old_content);
    const int fd = open(keep.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    log_to(std::make_unique<DestinationLog>(fd, "Zmieniono: ", 6));

    run_mode(option_of(Mode::lower_case));

    EXPECT_EQ(dir.names(), before);
    const std::string after = file_bytes(keep);
    ASSERT_EQ(after.size(), old_content.size());
    const std::string opening = opening_line_of(Mode::lower_case, dir.path()) + "\n\n";
    EXPECT_EQ(after.rfind(opening, 0), 0u);
    // The line's six bytes that went, after the opening and a skip line
    // where the volume lists the bystander first; the old bytes after them.
    const std::size_t part = after.find("\nZmieni");
    ASSERT_NE(part, std::string::npos);
    const std::size_t log_end = part + 1 + 6;
    EXPECT_EQ(after.substr(log_end), old_content.substr(log_end));
    expect_failed_run(system_text(ENOSPC) + ": '<standardowe wyjście>'; w dzienniku pozostał niepełny wiersz");
    close(fd);
}

// A log destination whose writes take nothing fails the run at its opening
// line, and the window tells it, rather than asking the destination for ever.
TEST_F(FaultRun, LogThatTakesNothingFailsTheRunAtItsOpeningLine) {
    const Layout layout = layout_for(Mode::upper_case);
    add_entries(layout);
    const auto before = dir.names();
    log_to(std::make_unique<DestinationLog>(log.fd(), "", 0, true));

    run_mode(option_of(Mode::upper_case));

    EXPECT_EQ(dir.names(), before);
    expect_failed_run(system_text(EIO));
}

}  // namespace
