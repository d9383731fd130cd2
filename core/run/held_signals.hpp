#pragma once
// The signals that ask the program to end (SIGTERM, SIGHUP, SIGINT) held
// while a run works: one that comes in the middle of an entry waits until
// that entry is renamed and logged, or put back, so that no rename is left
// without its log line. Then the program ends as the signal asked.
//
// A run holds them from its start to its end; outside a run they act as
// they did before. Holding costs a flag read per entry, no system call.
#include <array>
#include <csignal>

namespace renamer {

class HeldSignals {
public:
    // Holds each of the signals that is not ignored.
    HeldSignals();
    // Acts as end_if_asked(), then lets the signals act as before.
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // Between entries: a signal that came since the run began ends the
    // program now, as that signal does by itself.
    void end_if_asked();

private:
    void release();

    struct Disposition {
        int signal;
        struct sigaction before;
        bool held;
    };
    std::array<Disposition, 3> dispositions_;
};

}  // namespace renamer
