/*
 * Takes back runs recorded in a log: the file is read whole, split into runs, and these are undone
 * from the last towards the first. Nothing is undone until the entire log has been read and
 * accepted. Counts are summed over the runs and decide the exit status.
 */
#include "cli/undo_command.hpp"

#include <exception>
#include <iostream>
#include <vector>

#include "cli/cli_texts.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/planning_volume.hpp"
#include "core/log/log_file.hpp"
#include "core/log/log_reading.hpp"
#include "cli/signal_pace.hpp"
#include "core/run/undo_run.hpp"

namespace cli {

int undo_in_terminal(const std::string& dziennik, const UndoOptions& options, renamer::ConsoleLog& log) {
    std::string text;
    try {
        text = renamer::read_log_file(dziennik);
    } catch (const std::exception& e) {
        std::cerr << kLogUnreadable << e.what() << std::endl;
        return 1;
    }
    std::vector<renamer::LoggedRun> runs;
    try {
        runs = renamer::read_log(text);
    } catch (const renamer::NotALog& e) {
        std::cerr << kNotALog << dziennik << " (" << e.what() << ")" << std::endl;
        return 1;
    }
    // With the plan option the same undo code runs on a planning volume, so both ways share one
    // path and one set of counts.
    const renamer::VolumeOpener open = options.plan ? renamer::VolumeOpener(renamer::open_planning_volume)
                                                    : renamer::VolumeOpener(renamer::open_descriptor_volume);
    renamer::UndoCounts total;
    {
        SignalPace pace;
        try {
            // Newest first; without --all the last run alone.
            for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
                // An exception here ends the whole undo: older runs are not tried, and the counts
                // so far are not printed.
                const renamer::UndoCounts counts = renamer::undo_logged_run(*run, open, log, pace);
                total.taken_back += counts.taken_back;
                total.not_taken_back += counts.not_taken_back;
                if (!options.all_runs) break;
            }
        } catch (const std::exception& e) {
            std::cerr << kUndoFailed << e.what() << std::endl;
            return 1;
        }
    }
    std::cerr << kUndoCompleted << total.taken_back << kUndoNotTakenBack << total.not_taken_back << "." << std::endl;
    // One change left in place is enough for a failing status: 5 taken back and 1 not gives 1,
    // though the completion line is still printed.
    return total.not_taken_back == 0 ? 0 : 1;
}

}  // namespace cli
