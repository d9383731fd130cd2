/*
 * Holds one run's log and directory against the plan of its data set. The plan is turned once into
 * sorted lines, sorted names and a map of old to new names, so that each check compares sorted
 * lists and ignores the order of the work. after_mode first takes out the lines that the plan does
 * not list, then compares as after_floor does. Both read the disk afresh and throw at the first
 * mismatch, so they belong before the restore and before the log is cleared.
 */
#include "run_check.hpp"

#include <algorithm>
#include <string_view>

#include "core/fs/temporary_name_line.hpp"

namespace bench {

namespace {
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}
}  // namespace

// Only references to both arguments are kept, so the directory string and the data set must
// outlive this object.
RunCheck::RunCheck(const std::string& dir, const DataSet& set) : dir_(dir), set_(set), after_(names_after(set)) {
    for (const PlannedEntry& entry : set.entries) {
        if (!entry.image_line.empty()) lines_.push_back(entry.image_line);
        if (!entry.line.empty()) lines_.push_back(entry.line);
        if (!entry.image_new_name.empty()) planned_[entry.image_name] = entry.image_new_name;
        if (!entry.new_name.empty()) planned_[entry.name] = entry.new_name;
    }
    std::sort(lines_.begin(), lines_.end());
}

// Only for a planned rename, with its own old and new names on either side
// of the temporary one.
bool RunCheck::is_temporary_line_of_plan(const std::string& line) const {
    const std::string_view prefix = renamer::kThroughTemporaryNameLine;
    if (line.rfind(prefix, 0) != 0) return false;
    const std::string rest = line.substr(prefix.size());
    // A name may itself hold an arrow, so each one is tried as the end of the old name: in "a -> b
    // -> t -> c" with only "a -> b" planned, the first split finds no "a" and the second matches.
    for (std::size_t arrow = rest.find(" -> "); arrow != std::string::npos; arrow = rest.find(" -> ", arrow + 1)) {
        const auto found = planned_.find(rest.substr(0, arrow));
        if (found == planned_.end()) continue;
        const std::string tail = " -> " + found->second;
        const std::size_t temporary_at = arrow + 4;
        // The strict comparison demands a temporary name of at least one character: "a -> t -> b"
        // has 11 characters against 5 + 5 and passes; with nothing between the arrows it has 10
        // and fails.
        if (rest.size() > temporary_at + tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Only for a planned rename: its own old and new names.
bool RunCheck::is_unchecked_line_of_plan(const std::string& line) const {
    const std::string_view prefix = renamer::kUncheckedRenameLine;
    if (line.rfind(prefix, 0) != 0) return false;
    const std::string rest = line.substr(prefix.size());
    for (std::size_t arrow = rest.find(" -> "); arrow != std::string::npos; arrow = rest.find(" -> ", arrow + 1)) {
        const auto found = planned_.find(rest.substr(0, arrow));
        if (found != planned_.end() && rest.substr(arrow + 4) == found->second) return true;
    }
    return false;
}

std::size_t RunCheck::after_mode(const LogFile& log, const AnsweringDialogs& dialogs, bool temporary_lines_allowed) const {
    std::vector<std::string> lines = log.lines();
    require(lines.size() >= 2 && lines[0] == opening_line(*set_.mode, dir_) && lines[1].empty(),
            "the mode's log does not begin with its opening line in " + dir_);
    lines.erase(lines.begin(), lines.begin() + 2);
    std::size_t temporary_lines = 0;
    if (temporary_lines_allowed) {
        const auto told = std::remove_if(lines.begin(), lines.end(),
                                         [this](const std::string& line) { return is_temporary_line_of_plan(line); });
        // Counted before the erase, which moves the end that the count is taken from.
        temporary_lines = static_cast<std::size_t>(lines.end() - told);
        lines.erase(told, lines.end());
        // Each plain rename read back later is told before it is made.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [this](const std::string& line) { return is_unchecked_line_of_plan(line); }),
                    lines.end());
    }
    // Sorting keeps duplicates, so a line logged twice fails here just as a missing one does.
    require(sorted(std::move(lines)) == lines_, "the mode's log lines differ from the plan in " + dir_);
    require(dialogs.last_text == completion_text(set_.counted()),
            "the mode ended with: " + dialogs.last_text.toStdString());
    require(sorted_names(dir_) == after_, "the mode left other names than planned in " + dir_);
    return temporary_lines;
}

void RunCheck::after_floor(const LogFile& log) const {
    require(sorted(log.lines()) == lines_, "the floor's log lines differ from the plan in " + dir_);
    require(sorted_names(dir_) == after_, "the floor left other names than planned in " + dir_);
}

}  // namespace bench
