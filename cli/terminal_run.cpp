/*
 * Runs one mode on a directory and turns its outcome into an exit status. The log goes through
 * `log`, while the closing message goes to standard error and so stays out of the log's stream.
 */
#include "cli/terminal_run.hpp"

#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/cli_texts.hpp"
#include "cli/signal_pace.hpp"
#include "core/run/run_context.hpp"

namespace cli {

int run_in_terminal(const ModeRun& mode, const std::string& katalog, const renamer::VolumeOpener& open,
                    renamer::ConsoleLog& log) {
    long long zmieniono_plikow = 0;
    {
        // Lives in its own block, so it is gone before the completion line is written.
        SignalPace pace;
        try {
            // Inside the try, so a failure to write the opening lines is reported like a failed
            // run.
            renamer::write_opening_lines(log, mode.log.opening_line, katalog);
            zmieniono_plikow = mode.run({katalog, open, log, pace});
        } catch (const std::exception& e) {
            std::cerr << kRunFailed << e.what() << std::endl;
            return 1;
        }
    }
    std::cerr << kRunCompleted << zmieniono_plikow << kRunCompletedSuffix << std::endl;
    return 0;
}

}  // namespace cli
