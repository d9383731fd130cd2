// The log's writes: a destination that is full for now or a write that is
// interrupted loses no line and fails none; a line that fails in a file
// leaves no part of itself behind.
#include <gtest/gtest.h>

#include <cerrno>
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
#include "temp_dir.hpp"

namespace {

// One step of a scripted write: fail with `error`, or write at most `bytes`
// of what is asked for, for real.
struct WriteStep {
    int error = 0;
    size_t bytes = 0;
};

// A log whose writes follow a script, then write as asked.
class ScriptedLog : public renamer::ConsoleLog {
public:
    ScriptedLog(int fd, std::vector<WriteStep> script) : ConsoleLog(fd), script_(std::move(script)) {}

protected:
    ssize_t write_some(const char* data, size_t size) override {
        if (next_ == script_.size()) return ConsoleLog::write_some(data, size);
        const WriteStep step = script_[next_++];
        if (step.error != 0) {
            errno = step.error;
            return -1;
        }
        return ConsoleLog::write_some(data, std::min(size, step.bytes));
    }

private:
    std::vector<WriteStep> script_;
    size_t next_ = 0;
};

WriteStep fail_with(int error) { return {error, 0}; }
WriteStep write_at_most(size_t bytes) { return {0, bytes}; }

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
                                                          fail_with(EINTR), fail_with(EAGAIN)}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-blocking pipe whose reader is slower than the run: the log waits for
// room and loses nothing. The reader starts only once a write has met the
// full pipe, so that the wait is certain to be needed.
TEST(ConsoleLog, WaitsOutAFullNonBlockingPipe) {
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
    size_t bytes_before_failure;
};

void PrintTo(const MidLineCase& c, std::ostream* out) { *out << c.name; }

class LineFailsMidway : public ::testing::TestWithParam<MidLineCase> {};

// A full volume: part of the line is written, then ENOSPC. The file keeps its
// whole lines only, and a line written afterwards follows them directly.
TEST_P(LineFailsMidway, LeavesNoPartOfTheLineInTheFile) {
    LogFile file(GetParam().open_flags);
    ASSERT_GE(file.fd, 0);
    ScriptedLog log(file.fd, {write_at_most(1000), write_at_most(GetParam().bytes_before_failure), fail_with(ENOSPC)});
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
                         ::testing::Values(MidLineCase{"AfterOneByte", 0, 1}, MidLineCase{"BeforeTheLineFeed", 0, 25},
                                           MidLineCase{"AppendingAfterOneByte", O_APPEND, 1},
                                           MidLineCase{"AppendingBeforeTheLineFeed", O_APPEND, 25}),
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

}  // namespace
