/*
 * Heads a run's log with its directory, set apart from the entries.
 */
#include "core/run/run_context.hpp"

namespace renamer {

void write_opening_lines(ConsoleLog& log, std::string_view opening_line, const std::string& path) {
    log.line({opening_line, path});
    log.line("");
}

}  // namespace renamer
