#pragma once
// What a run of any mode works with, with the window or without one: the
// directory's path and how its volume opens, the log, and what its caller does
// between two entries (the window keeps itself alive; either ends the
// program there when a held signal asked for it).
#include <string>
#include <string_view>

#include "core/fs/directory.hpp"
#include "core/log/console_log.hpp"
#include "core/log/log_texts.hpp"

namespace renamer {

class RunPace {
public:
    // Called once before each entry, the entry before done (renamed and
    // logged, or left as it was), and while the run waits for reads.
    virtual void between_entries() = 0;

protected:
    ~RunPace() = default;
};

struct RunContext {
    const std::string& path;  // as the file system takes it
    const VolumeOpener& open_volume;
    ConsoleLog& log;
    RunPace& pace;
};

// A run's first two lines: the mode's opening line with the directory, and an
// empty line.
void write_opening_lines(ConsoleLog& log, std::string_view opening_line, const std::string& path);

// Each mode's run over its context, from its listing to its last entry; the
// number of files renamed. Modes 1 and 2 handle a failure per file, log it
// and go on; what fails the run itself (the listing, a log line that cannot
// be written) throws. The case modes end at the first failure: it throws.
long long rename_by_performer_pattern(const RunContext& run);
long long rename_from_id3_tags(const RunContext& run);
long long rename_to_lower_case(const RunContext& run);
long long rename_to_upper_case(const RunContext& run);

}  // namespace renamer
