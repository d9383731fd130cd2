// The log's writes: a destination that is full for now or a write that is
// interrupted loses no line and fails none; a line that fails in a file
// leaves no part of itself behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/log/console_log.hpp"
#include "core/fs/fs_error.hpp"
#include "hang_watchdog.hpp"
#include "temp_dir.hpp"
#include <stdexcept>
#include <system_error>

namespace {

std::string system_text(int error) { return std::generic_category().message(error); }

// One step of a scripted write: fail with `error`, or write at most `bytes`
// of what is asked for, for real; `others` is written first to the same
// file by another writer, where there is one.
struct WriteStep {
    int error = 0;
    size_t bytes = 0;
    std::string others;
};

// A log whose writes follow a script, then write as asked.
class ScriptedLog : public renamer::ConsoleLog {
public:
    ScriptedLog(int fd, std::vector<WriteStep> script, int other_writer = -1)
        : ConsoleLog(fd), script_(std::move(script)), other_writer_(other_writer) {}

protected:
    ssize_t write_some(const char* data, size_t size) override {
        if (next_ == script_.size()) return ConsoleLog::write_some(data, size);
        const WriteStep step = script_[next_++];
        if (!step.others.empty() &&
            write(other_writer_, step.others.data(), step.others.size()) != static_cast<ssize_t>(step.others.size()))
            ADD_FAILURE() << "the other writer could not write";
        if (step.error != 0) {
            errno = step.error;
            return -1;
        }
        return ConsoleLog::write_some(data, std::min(size, step.bytes));
    }

private:
    std::vector<WriteStep> script_;
    int other_writer_;
    size_t next_ = 0;
};

WriteStep fail_with(int error) { return {error, 0, {}}; }
WriteStep write_at_most(size_t bytes) { return {0, bytes, {}}; }
WriteStep others_then_write_at_most(std::string others, size_t bytes) { return {0, bytes, std::move(others)}; }
WriteStep others_then_fail_with(std::string others, int error) { return {error, 0, std::move(others)}; }

// Writes that take nothing, one short of the bound each time, between
// writes of one byte.
std::vector<WriteStep> takes_nothing_between_bytes() {
    std::vector<WriteStep> script;
    for (int piece = 0; piece < 3; ++piece) {
        for (int i = 1; i < renamer::ConsoleLog::kMaxWritesWithoutProgress; ++i) script.push_back(write_at_most(0));
        script.push_back(write_at_most(1));
    }
    return script;
}

struct LogFile {
    TempDir dir;
    std::string path = dir.path_of("log.txt");
    int fd;
    explicit LogFile(int flags = 0) : fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600)) {}
    ~LogFile() { close(fd); }
    std::string content() const { return file_bytes(path); }
};

struct TransientCase {
    const char* name;
    std::vector<WriteStep> script;
};

void PrintTo(const TransientCase& c, std::ostream* out) { *out << c.name; }

class TransientWriteFailure : public ::testing::TestWithParam<TransientCase> {};

TEST_P(TransientWriteFailure, IsRetriedAndTheLineWrittenWhole) {
    LogFile file;
    ASSERT_GE(file.fd, 0);
    ScriptedLog log(file.fd, GetParam().script);
    log.line("Zmieniono: a.txt -> A.TXT");
    log.line("Zmieniono: b.txt -> B.TXT");
    EXPECT_EQ(file.content(), "Zmieniono: a.txt -> A.TXT\nZmieniono: b.txt -> B.TXT\n");
}

INSTANTIATE_TEST_SUITE_P(, TransientWriteFailure,
                         ::testing::Values(TransientCase{"Interrupted", {fail_with(EINTR), fail_with(EINTR)}},
                                           TransientCase{"FullForNow",
                                                         {fail_with(EAGAIN), fail_with(EAGAIN), fail_with(EAGAIN)}},
                                           TransientCase{"FullForNowMidLine",
                                                         {write_at_most(7), fail_with(EAGAIN), write_at_most(3),
                                                          fail_with(EINTR), fail_with(EAGAIN)}},
                                           // Fewer writes that take nothing in a row than the bound, again
                                           // and again: the bound counts those since the last progress.
                                           TransientCase{"TakesNothingNowAndThen", takes_nothing_between_bytes()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-blocking pipe whose reader is slower than the run: the log waits for
// room and loses nothing. The reader starts only once a write has met the
// full pipe, so that the wait is certain to be needed.
TEST(ConsoleLog, WaitsOutAFullNonBlockingPipe) {
    const HangWatchdog watchdog("the log's wait on a full pipe");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);

    class ReaderAtFullPipe : public renamer::ConsoleLog {
    public:
        ReaderAtFullPipe(int fd, std::thread& reader, std::function<void()> read_all)
            : ConsoleLog(fd), reader_(reader), read_all_(std::move(read_all)) {}
        bool met_full_pipe = false;

    protected:
        ssize_t write_some(const char* data, size_t size) override {
            const ssize_t n = ConsoleLog::write_some(data, size);
            if (n < 0 && errno == EAGAIN && !met_full_pipe) {
                met_full_pipe = true;
                reader_ = std::thread(read_all_);
                errno = EAGAIN;
            }
            return n;
        }

    private:
        std::thread& reader_;
        std::function<void()> read_all_;
    };

    std::string received;
    std::thread reader;
    ReaderAtFullPipe log(ends[1], reader, [&] {
        fcntl(ends[0], F_SETFL, 0);  // the reader itself blocks
        char buffer[1000];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<size_t>(n));
    });
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const std::string line = "Zmieniono: " + std::string(200, 'a' + i % 26) + " -> " + std::to_string(i);
        EXPECT_NO_THROW(log.line(line));
        expected += line + "\n";
    }
    close(ends[1]);
    if (reader.joinable()) reader.join();
    close(ends[0]);
    EXPECT_TRUE(log.met_full_pipe);
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
}

struct MidLineCase {
    const char* name;
    int open_flags;
    std::vector<size_t> pieces_before_failure;  // the bytes each write takes, then ENOSPC
};

void PrintTo(const MidLineCase& c, std::ostream* out) { *out << c.name; }

class LineFailsMidway : public ::testing::TestWithParam<MidLineCase> {};

// A full volume: part of the line is written, then ENOSPC. The file keeps its
// whole lines only, and a line written afterwards follows them directly.
TEST_P(LineFailsMidway, LeavesNoPartOfTheLineInTheFile) {
    LogFile file(GetParam().open_flags);
    ASSERT_GE(file.fd, 0);
    std::vector<WriteStep> script{write_at_most(1000)};
    for (const size_t bytes : GetParam().pieces_before_failure) script.push_back(write_at_most(bytes));
    script.push_back(fail_with(ENOSPC));
    ScriptedLog log(file.fd, script);
    log.line("Zmieniono: a.txt -> A.TXT");
    try {
        log.line("Zmieniono: b.txt -> B.TXT");
        ADD_FAILURE() << "the failed line was taken as written";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOSPC);
    }
    EXPECT_EQ(file.content(), "Zmieniono: a.txt -> A.TXT\n");
    log.line("Błąd podczas zmiany nazwy pliku b.txt");
    EXPECT_EQ(file.content(), "Zmieniono: a.txt -> A.TXT\nBłąd podczas zmiany nazwy pliku b.txt\n");
}

INSTANTIATE_TEST_SUITE_P(, LineFailsMidway,
                         ::testing::Values(MidLineCase{"AfterOneByte", 0, {1}}, MidLineCase{"BeforeTheLineFeed", 0, {25}},
                                           MidLineCase{"AfterSeveralPieces", 0, {3, 4, 5}},
                                           MidLineCase{"AppendingAfterOneByte", O_APPEND, {1}},
                                           MidLineCase{"AppendingBeforeTheLineFeed", O_APPEND, {25}},
                                           MidLineCase{"AppendingAfterSeveralPieces", O_APPEND, {3, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same with the kernel's own partial write: a file size limit that the
// second line crosses, which the write then meets as EFBIG.
TEST(ConsoleLog, LeavesNoPartOfALineThatCrossesTheFileSizeLimit) {
    LogFile file;
    ASSERT_GE(file.fd, 0);
    renamer::ConsoleLog log(file.fd);
    const std::string first = "Zmieniono: a.txt -> A.TXT";
    log.line(first);
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = first.size() + 1 + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int error = 0;
    try {
        log.line("Zmieniono: b.txt -> B.TXT");
    } catch (const renamer::FsError& e) {
        error = e.error_number();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(file.content(), first + "\n");
}

// A line that fails where bytes that are not its own follow or cross it:
// the cut-back would destroy them, so the part of the line that went stays,
// the failure says so, and the next line starts on a line of its own.
struct OthersBytesCase {
    const char* name;
    int open_flags;
    std::string before;  // the file's content when the log opens it
    std::vector<WriteStep> script;
    std::string expected;  // the file's content after the failed line and one more
};

void PrintTo(const OthersBytesCase& c, std::ostream* out) { *out << c.name; }

class LineFailsAmongOthersBytes : public ::testing::TestWithParam<OthersBytesCase> {};

TEST_P(LineFailsAmongOthersBytes, KeepsThemAndSaysAPartialLineStayed) {
    const OthersBytesCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.add_file("keep.dat", c.before);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | c.open_flags);
    const int other = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(other, 0);
    ScriptedLog log(fd, c.script, other);
    std::string failure;
    try {
        log.line("Zmieniono: a.txt -> A.TXT");
        ADD_FAILURE() << "the failed line was taken as written";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), ENOSPC);
        failure = e.what();
    }
    EXPECT_EQ(failure, system_text(ENOSPC) + ": '<standardowe wyjście>'; w dzienniku pozostał niepełny wiersz");
    log.line("Błąd");
    EXPECT_EQ(file_bytes(path), c.expected);
    close(other);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(, LineFailsAmongOthersBytes,
                         ::testing::Values(
                             // kolvendar-renamer 1<>keep.dat: the log writes over the file's start.
                             OthersBytesCase{"OpenedReadWriteOverOldContent",
                                             0,
                                             std::string(40, '#') + "\n",
                                             {write_at_most(6), fail_with(ENOSPC)},
                                             "Zmieni\nBłąd\n" + std::string(26, '#') + "\n"},
                             OthersBytesCase{"SharedAppendWrittenAfterIt",
                                             O_APPEND,
                                             "",
                                             {write_at_most(6), others_then_fail_with("obcy\n", ENOSPC)},
                                             "Zmieniobcy\n\nBłąd\n"},
                             OthersBytesCase{"SharedAppendWrittenInsideIt",
                                             O_APPEND,
                                             "",
                                             {write_at_most(6), others_then_write_at_most("obcy\n", 4), fail_with(ENOSPC)},
                                             "Zmieniobcy\nono:\nBłąd\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The part that went of a line that could not be cut back is ended by the
// next line; a line that fails after it is cut back alone, the earlier part
// left as it stood.
TEST(ConsoleLog, EndsAPartialLineLeftBehindBeforeTheNextOne) {
    TempDir dir;
    const std::string path = dir.add_file("keep.dat", std::string(10, '#'));
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ScriptedLog log(fd, {write_at_most(4), fail_with(ENOSPC), write_at_most(3), fail_with(ENOSPC)});
    EXPECT_THROW(log.line("Zmieniono: a.txt -> A.TXT"), renamer::FsError);  // over the old bytes: stays
    EXPECT_EQ(file_bytes(path), "Zmie######");
    ASSERT_EQ(lseek(fd, 0, SEEK_END), 10);  // the log's later lines go to the file's end
    try {
        log.line("Błąd b.txt");
        ADD_FAILURE() << "the failed line was taken as written";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(std::string(e.what()), system_text(ENOSPC) + ": '<standardowe wyjście>'");
    }
    EXPECT_EQ(file_bytes(path), "Zmie######");
    log.line("Błąd c.txt");
    log.line("Błąd d.txt");
    EXPECT_EQ(file_bytes(path), "Zmie######\nBłąd c.txt\nBłąd d.txt\n");
    close(fd);
}

// A destination whose writes take nothing and report no error fails the
// line after a bounded number of them, as an input/output error; writes
// that take nothing now and then are retried.
TEST(ConsoleLog, FailsALineWhoseWritesMakeNoProgress) {
    class TakesNothing : public renamer::ConsoleLog {
    public:
        using ConsoleLog::ConsoleLog;
        int writes = 0;
        int zero_writes_first = 1 << 30;

    protected:
        ssize_t write_some(const char* data, size_t size) override {
            if (++writes > zero_writes_first) return ConsoleLog::write_some(data, size);
            if (writes > 1000) throw std::runtime_error("still writing");
            return 0;
        }
    };
    LogFile file;
    ASSERT_GE(file.fd, 0);
    TakesNothing stuck(file.fd);
    try {
        stuck.line("Rozpoczynam zmianę nazw w katalogu: /x");
        ADD_FAILURE() << "a line nothing of which was written was taken as written";
    } catch (const renamer::FsError& e) {
        EXPECT_EQ(e.error_number(), EIO);
    }
    EXPECT_EQ(stuck.writes, renamer::ConsoleLog::kMaxWritesWithoutProgress);
    TakesNothing slow(file.fd);
    slow.zero_writes_first = renamer::ConsoleLog::kMaxWritesWithoutProgress - 1;
    EXPECT_NO_THROW(slow.line("Zmieniono: a -> b"));
    EXPECT_EQ(file.content(), "Zmieniono: a -> b\n");
}

// On a pipe nothing can be cut back: the part of a failed line that went
// stays, and the next line ends it. Where only that line feed went of a
// line that failed in turn, nothing of the line itself stayed, and the line
// after it follows directly.
TEST(ConsoleLog, OnAPipeThePartOfAFailedLineStaysAndTheNextLineEndsIt) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    ScriptedLog log(ends[1], {write_at_most(4), fail_with(EIO), write_at_most(1), fail_with(EIO)});
    const auto failure_of = [&](const char* line) {
        try {
            log.line(line);
        } catch (const renamer::FsError& e) {
            return std::string(e.what());
        }
        return std::string("written");
    };
    EXPECT_EQ(failure_of("Zmieniono: a.txt -> A.TXT"),
              system_text(EIO) + ": '<standardowe wyjście>'; w dzienniku pozostał niepełny wiersz");
    EXPECT_EQ(failure_of("Błąd b.txt"), system_text(EIO) + ": '<standardowe wyjście>'");
    log.line("Błąd c.txt");
    log.line("Błąd d.txt");
    close(ends[1]);
    char buffer[200];
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    close(ends[0]);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))), "Zmie\nBłąd c.txt\nBłąd d.txt\n");
}

// Only interrupts: installed without SA_RESTART, so that the calls it meets
// return EINTR (poll does so with SA_RESTART too).
extern "C" void interrupt_only(int) {}

// A non-blocking pipe that is full when a long line comes, read only a while
// later, while signals keep interrupting the writer: the log sleeps in poll
// until the pipe has room (a few of its writes meet the full pipe, not one
// after another for as long as the reader takes), a signal that interrupts
// the wait is waited through, and every byte arrives in order. A wait that
// never ends is ended by the reader giving up, which fails the line.
TEST(ConsoleLog, SleepsUntilAFullNonBlockingPipeHasRoomThroughSignals) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    std::string expected;
    for (const std::string filler(512, '#'); write(ends[1], filler.data(), filler.size()) > 0;) expected += filler;
    const std::string line = "Zmieniono: " + std::string(20000, 'x') + " -> y";
    expected += line + "\n";

    class CountsFullPipe : public renamer::ConsoleLog {
    public:
        using ConsoleLog::ConsoleLog;
        std::atomic<int> met_full_pipe{0};

    protected:
        ssize_t write_some(const char* data, size_t size) override {
            const ssize_t n = ConsoleLog::write_some(data, size);
            if (n < 0 && errno == EAGAIN) ++met_full_pipe;
            return n;
        }
    };
    CountsFullPipe log(ends[1]);

    struct sigaction interrupting {
    }, before_usr2{}, before_pipe{};
    interrupting.sa_handler = interrupt_only;
    sigemptyset(&interrupting.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &interrupting, &before_usr2), 0);
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignoring, &before_pipe), 0);

    const pthread_t writer = pthread_self();
    std::atomic<bool> line_returned{false};
    std::string received;
    std::thread reader([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log.met_full_pipe.load() == 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 20; ++i) {  // 100 ms of signals while the pipe stays full
            pthread_kill(writer, SIGUSR2);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pollfd readable{ends[0], POLLIN, 0};
        char buffer[4096];
        while (received.size() < expected.size() && std::chrono::steady_clock::now() < give_up) {
            if (poll(&readable, 1, 100) <= 0) {
                if (line_returned) break;
                continue;
            }
            const ssize_t n = read(ends[0], buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
        }
        close(ends[0]);
    });
    std::string failure;
    try {
        log.line(line);
    } catch (const renamer::FsError& e) {
        failure = e.what();
    }
    line_returned = true;
    reader.join();
    close(ends[1]);
    sigaction(SIGUSR2, &before_usr2, nullptr);
    sigaction(SIGPIPE, &before_pipe, nullptr);

    EXPECT_EQ(failure, "");
    EXPECT_GT(log.met_full_pipe.load(), 0);
    EXPECT_LT(log.met_full_pipe.load(), 100) << "the full pipe was written to again and again, not waited for";
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
}

}  // namespace
