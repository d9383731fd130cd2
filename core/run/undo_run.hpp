#pragma once
// A logged run taken back: a run whose entries come from its log. Each
// rename goes back newest first through the rename rules (never replacing),
// only where the entry is still under its new name and its old name is free
// of any other entry; otherwise a line says why, and the rest go on. The
// undo's own log has a run's form, so that it can be undone in turn.
#include "core/fs/directory.hpp"
#include "core/log/console_log.hpp"
#include "core/log/log_reading.hpp"
#include "core/run/run_context.hpp"

namespace renamer {

struct UndoCounts {
    long long taken_back = 0;
    long long not_taken_back = 0;
};

// Takes `run` back in the directory its opening line names, opened by `open`.
// Throws where the directory cannot be listed or the log written.
UndoCounts undo_logged_run(const LoggedRun& run, const VolumeOpener& open, ConsoleLog& log, RunPace& pace);

}  // namespace renamer
