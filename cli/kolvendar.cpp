// The terminal command beside the window: `plan` shows what a run of a mode
// would do, `run` makes it, `undo` takes a logged run back. The same core
// and mode rules as the window; no Qt.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "cli/cli_texts.hpp"
#include "cli/mode_choice.hpp"
#include "cli/terminal_run.hpp"
#include "cli/undo_command.hpp"
#include "core/fs/planning_volume.hpp"
#include "core/log/console_log.hpp"
#include "core/log/standard_descriptors.hpp"

namespace {

// Kept apart from 1, which means that a well-formed call failed, so a script can tell the two.
constexpr int kUsageError = 2;

// Returns the status as well as printing, so a caller can leave with a single return statement.
int usage_error(std::string_view what, std::string_view detail = "") {
    std::cerr << what << detail << "\n" << cli::kUsageHint << std::endl;
    return kUsageError;
}

int run_command(const std::string& command, const std::vector<std::string>& args) {
    if (args.size() != 2) return usage_error(cli::kWrongArguments, command);
    // Points into a static table, so there is nothing to free and it stays valid for the whole
    // run.
    const cli::ModeRun* mode = cli::mode_named_by(args[0]);
    if (mode == nullptr) return usage_error(cli::kUnknownMode, args[0]);
    renamer::ConsoleLog log(STDOUT_FILENO);
    // The opener is all that differs between the two commands here; mode, directory and log take
    // the same path.
    const renamer::VolumeOpener open =
        command == "plan" ? renamer::VolumeOpener(renamer::open_planning_volume) : renamer::open_descriptor_volume;
    return cli::run_in_terminal(*mode, args[1], open, log);
}

// Options may stand before or after the log's path, since whatever is not an option is gathered in
// `rest`.
int undo_command(const std::vector<std::string>& args) {
    cli::UndoOptions options;
    std::vector<std::string> rest;
    bool options_end = false;
    for (const std::string& arg : args) {
        // Each test asks for `options_end` first, so after "--" everything is a path: `undo --
        // --all` reads a log named "--all". A lone "-" is too short to be an option and counts as
        // a path too.
        if (!options_end && arg == "--all")
            options.all_runs = true;
        else if (!options_end && arg == "--plan")
            options.plan = true;
        else if (!options_end && arg == "--")
            options_end = true;
        else if (!options_end && arg.size() > 1 && arg[0] == '-')
            return usage_error(cli::kUnknownOption, arg);
        else
            rest.push_back(arg);
    }
    // Refuses both a missing path and a second one.
    if (rest.size() != 1) return usage_error(cli::kWrongArguments, "undo");
    renamer::ConsoleLog log(STDOUT_FILENO);
    return cli::undo_in_terminal(rest[0], options, log);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Stays ahead of every other step, so that nothing below opens a descriptor before it.
    renamer::reserve_standard_descriptors();
    // A closed pipe on standard output must fail the log line, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) return usage_error(cli::kMissingCommand);
    const std::string command = argv[1];
    // Relies on the check above: with argc of 2 the range is empty, with less it would run past
    // the end.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h") {
        std::cout << cli::kUsage;
        // Flushed before the status is chosen, because a failed write may show only when the
        // buffer goes out.
        return std::cout.flush() ? 0 : 1;
    }
    if (command == "--version") {
        std::cout << "kolvendar " << KOLVENDAR_VERSION << std::endl;
        return std::cout ? 0 : 1;
    }
    if (command == "plan" || command == "run") return run_command(command, args);
    if (command == "undo") return undo_command(args);
    // Reached by any word not matched above, including an option placed before the command.
    return usage_error(cli::kUnknownCommand, command);
}
