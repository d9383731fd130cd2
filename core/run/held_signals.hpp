#pragma once
// The signals that would end the program held while a run works: one that
// comes in the middle of an entry waits until that entry is renamed and
// logged, or put back, so that no rename is left without its log line. Then
// the program ends as the signal asked.
//
// Held: every signal whose default action ends the process and that can be
// caught (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, the real-time
// signals, ...), except those that report a fault of the program itself
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT), which must act
// where they arise. SIGXFSZ is ignored instead: a file size limit then fails
// the log's write with EFBIG, which the log handles as any failed line. A
// signal ignored when the run starts stays ignored.
//
// A run holds them from its start to its end; outside a run they act as
// they did before. Holding costs a flag read per entry, no system call.
#include <csignal>
#include <vector>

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
        bool changed;
    };
    std::vector<Disposition> dispositions_;
};

}  // namespace renamer
