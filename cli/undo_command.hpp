#pragma once
// `kolvendar undo [--all] [--plan] <dziennik>`: the renames of a log's last
// run (or of every run, newest first) taken back, the undo's log on standard
// output.
#include <string>

#include "core/log/console_log.hpp"

namespace cli {

struct UndoOptions {
    bool all_runs = false;
    bool plan = false;  // show what undo would do, change nothing
};

// The exit status: 0 when every rename was taken back, 1 otherwise (a
// rename not taken back, a log that cannot be read or is none).
int undo_in_terminal(const std::string& dziennik, const UndoOptions& options, renamer::ConsoleLog& log);

}  // namespace cli
