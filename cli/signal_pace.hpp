#pragma once
// The terminal's pace of a run: between entries, a signal held since the run
// began ends the program, as in the window.
#include "core/run/held_signals.hpp"
#include "core/run/run_context.hpp"

namespace cli {

class SignalPace final : public renamer::RunPace {
public:
    void between_entries() override { held_.end_if_asked(); }

private:
    renamer::HeldSignals held_;
};

}  // namespace cli
