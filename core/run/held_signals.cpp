#include "core/run/held_signals.hpp"

namespace renamer {

namespace {

// The signal that came while held; 0 while none has.
volatile std::sig_atomic_t asked_signal = 0;

extern "C" void note_signal(int signal) { asked_signal = signal; }

}  // namespace

HeldSignals::HeldSignals() : dispositions_{{{SIGTERM, {}, false}, {SIGHUP, {}, false}, {SIGINT, {}, false}}} {
    asked_signal = 0;
    struct sigaction holding {};
    holding.sa_handler = note_signal;
    // Restarted, so that a signal makes no rename, read or log write fail.
    holding.sa_flags = SA_RESTART;
    sigemptyset(&holding.sa_mask);
    for (const Disposition& d : dispositions_) sigaddset(&holding.sa_mask, d.signal);
    for (Disposition& d : dispositions_) {
        if (sigaction(d.signal, nullptr, &d.before) != 0 || d.before.sa_handler == SIG_IGN) continue;
        d.held = sigaction(d.signal, &holding, nullptr) == 0;
    }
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
        if (d.held) sigaction(d.signal, &d.before, nullptr);
        d.held = false;
    }
}

}  // namespace renamer
