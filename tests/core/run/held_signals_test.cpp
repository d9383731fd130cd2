// The signals held during a run, at the holding itself: a signal that comes
// is acted on once, when the holding ends or between entries, as the first
// that came; it interrupts none of the run's calls meanwhile. Where a signal
// ends the program, the case runs in a child process (a death test).
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include "core/run/held_signals.hpp"
#include "temp_dir.hpp"
#include "thread_state.hpp"

namespace {

std::atomic<int> handled{0};
extern "C" void count_signal(int) { ++handled; }

// A handler of the program's own for `signal` while it lives: the signal
// then ends nothing, and each delivery is counted.
class CountingHandler {
public:
    explicit CountingHandler(int signal) : signal_(signal) {
        handled = 0;
        struct sigaction counting {};
        counting.sa_handler = count_signal;
        sigemptyset(&counting.sa_mask);
        sigaction(signal_, &counting, &before_);
    }
    ~CountingHandler() { sigaction(signal_, &before_, nullptr); }
    CountingHandler(const CountingHandler&) = delete;
    CountingHandler& operator=(const CountingHandler&) = delete;

private:
    int signal_;
    struct sigaction before_ {};
};

// Every signal whose default action ends the program and that can be caught.
struct EndingSignal {
    const char* name;
    int signal;
};

void PrintTo(const EndingSignal& c, std::ostream* out) { *out << c.name; }

const EndingSignal kEndingSignals[] = {
    {"hup", SIGHUP},       {"int", SIGINT},   {"quit", SIGQUIT},   {"usr1", SIGUSR1},
    {"usr2", SIGUSR2},     {"pipe", SIGPIPE}, {"alrm", SIGALRM},   {"term", SIGTERM},
    {"vtalrm", SIGVTALRM}, {"prof", SIGPROF}, {"xcpu", SIGXCPU},   {"stkflt", SIGSTKFLT},
    {"io", SIGIO},         {"pwr", SIGPWR},   {"rtmin", SIGRTMIN}, {"rtmax", SIGRTMAX},
};

class HeldSignalsEnding : public ::testing::Test {
protected:
    HeldSignalsEnding() { GTEST_FLAG_SET(death_test_style, "fast"); }
    TempDir dir;
};

class EachEndingSignal : public HeldSignalsEnding, public ::testing::WithParamInterface<EndingSignal> {};

// The child notes in a file how far it got before the signal ended it.
void note(const std::string& path, const char* text) { std::ofstream(path, std::ios::app) << text; }

// Each with its default action, whatever the test was started with (a job
// in the background ignores SIGINT and SIGQUIT).
TEST_P(EachEndingSignal, WaitsForTheHoldingsEndAndThenEndsTheProgram) {
    const int signal = GetParam().signal;
    const std::string progress = dir.path_of("progress");
    EXPECT_EXIT(
        {
            std::signal(signal, SIG_DFL);
            {
                renamer::HeldSignals held;
                std::raise(signal);
                note(progress, "held;");
            }
            note(progress, "went on;");
            std::_Exit(0);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_EQ(file_bytes(progress), "held;");
}

INSTANTIATE_TEST_SUITE_P(, EachEndingSignal, ::testing::ValuesIn(kEndingSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// Of two signals, the first that came ends the program.
TEST_F(HeldSignalsEnding, TheFirstSignalThatCameEndsTheProgram) {
    EXPECT_EXIT(
        {
            renamer::HeldSignals held;
            std::raise(SIGUSR1);
            std::raise(SIGTERM);
            held.end_if_asked();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGUSR1), "");
}

// Where the program handles the signal itself, the signal held reaches its
// handler once: at end_if_asked(), not again when the holding ends.
TEST(HeldSignals, ASignalHeldReachesTheProgramsOwnHandlerOnce) {
    const CountingHandler counting(SIGUSR1);
    {
        renamer::HeldSignals held;
        std::raise(SIGUSR1);
        EXPECT_EQ(handled.load(), 0) << "the signal was not held";
        held.end_if_asked();
        EXPECT_EQ(handled.load(), 1);
        held.end_if_asked();
    }
    EXPECT_EQ(handled.load(), 1) << "the signal reached its handler again";
    std::raise(SIGUSR1);
    EXPECT_EQ(handled.load(), 2) << "the handler was not given back";
}


// A signal that comes while a call of the run waits (here a read of a pipe
// that has nothing yet, as a slow volume's read or a full log's write
// waits) does not make that call fail with EINTR: the call goes on.
TEST(HeldSignals, ASignalThatComesDuringACallDoesNotInterruptIt) {
    const CountingHandler counting(SIGUSR1);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const pid_t caller = gettid();
    const pthread_t caller_thread = pthread_self();
    ssize_t got = 0;
    int error = 0;
    {
        renamer::HeldSignals held;
        std::thread other([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!thread_sleeps(caller) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(caller_thread, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (write(ends[1], "x", 1) != 1) ADD_FAILURE() << "the pipe could not be written";
        });
        char byte = 0;
        got = read(ends[0], &byte, 1);
        error = errno;
        other.join();
        EXPECT_EQ(handled.load(), 0) << "the signal was not held";
    }
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(got, 1) << "the read failed: " << std::strerror(error);
    EXPECT_EQ(handled.load(), 1);
}

}  // namespace
