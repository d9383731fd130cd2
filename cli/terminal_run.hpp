#pragma once
// One run of a mode from the terminal, its log on standard output: the
// window's run without the window.
#include <string>

#include "cli/mode_choice.hpp"
#include "core/fs/directory.hpp"
#include "core/log/console_log.hpp"

namespace cli {

// The exit status: 0 when the run completed, 1 when it failed (its text on
// standard error). The signals that end the program are held between entries.
int run_in_terminal(const ModeRun& mode, const std::string& katalog, const renamer::VolumeOpener& open,
                    renamer::ConsoleLog& log);

}  // namespace cli
