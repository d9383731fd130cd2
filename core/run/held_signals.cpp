#include "core/run/held_signals.hpp"

#include <initializer_list>

namespace renamer {

namespace {

// The signal that came first while held; 0 while none has.
volatile std::sig_atomic_t asked_signal = 0;

extern "C" void note_signal(int signal) {
    if (asked_signal == 0) asked_signal = signal;
}

// The signals whose default action ends the process, by name where the
// system has them; the real-time ones are added by number.
constexpr std::initializer_list<int> kEndingSignals = {
    SIGHUP,    SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The signals a run holds (SIGXFSZ, ignored instead, is not among them).
std::vector<int> held_set() {
    std::vector<int> signals(kEndingSignals);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
    return signals;
}

}  // namespace

HeldSignals::HeldSignals() {
    asked_signal = 0;
    const std::vector<int> held = held_set();
    struct sigaction holding {};
    holding.sa_handler = note_signal;
    // Restarted, so that a signal makes no rename, read or log write fail.
    holding.sa_flags = SA_RESTART;
    sigemptyset(&holding.sa_mask);
    for (const int s : held) sigaddset(&holding.sa_mask, s);
    dispositions_.reserve(held.size() + 1);
    const auto take_over = [this](int signal, const struct sigaction& now) {
        Disposition d{signal, {}, false};
        if (sigaction(signal, nullptr, &d.before) != 0 || d.before.sa_handler == SIG_IGN) return;
        d.changed = sigaction(signal, &now, nullptr) == 0;
        if (d.changed) dispositions_.push_back(d);
    };
    for (const int s : held) take_over(s, holding);
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    sigemptyset(&ignoring.sa_mask);
    take_over(SIGXFSZ, ignoring);
}

HeldSignals::~HeldSignals() {
    end_if_asked();
    release();
}

void HeldSignals::end_if_asked() {
    const int signal = asked_signal;
    if (signal == 0) return;
    // Delivered again with the disposition it had before the run: by
    // default it ends the program, and the exit status tells which signal.
    release();
    asked_signal = 0;
    std::raise(signal);
}

void HeldSignals::release() {
    for (Disposition& d : dispositions_) {
        if (d.changed) sigaction(d.signal, &d.before, nullptr);
        d.changed = false;
    }
}

}  // namespace renamer
