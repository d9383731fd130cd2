/*
 * Works out once what a complete run leaves behind and compares the directory and the log with it,
 * throwing on a difference. Lines are sorted on both sides, so their order is free but a lost or
 * doubled one is caught.
 */
#include "run_check.hpp"

#include <algorithm>
#include <string_view>

namespace bench {

namespace {
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}
}  // namespace

// Keeps references to dir and set, so both must outlive this object.
RunCheck::RunCheck(const std::string& dir, const DataSet& set) : dir_(dir), set_(set), after_(names_after(set)) {
    for (const PlannedEntry& entry : set.entries) {
        if (!entry.image_line.empty()) lines_.push_back(entry.image_line);
        if (!entry.line.empty()) lines_.push_back(entry.line);
    }
    std::sort(lines_.begin(), lines_.end());
}

void RunCheck::after_mode(const LogFile& log, const AnsweringDialogs& dialogs) const {
    std::vector<std::string> lines = log.lines();
    require(lines.size() >= 2 && lines[0] == opening_line(*set_.mode, dir_) && lines[1].empty(),
            "the mode's log does not begin with its opening line");
    // The floor writes no opening lines, so they go before the comparison with the shared plan.
    lines.erase(lines.begin(), lines.begin() + 2);
    require(sorted(std::move(lines)) == lines_, "the mode's log lines differ from the plan");
    require(dialogs.last_text == completion_text(set_.counted()),
            "the mode ended with: " + dialogs.last_text.toStdString());
    require(sorted_names(dir_) == after_, "the mode left other names than planned");
}

void RunCheck::after_floor(const LogFile& log) const {
    require(sorted(log.lines()) == lines_, "the floor's log lines differ from the plan");
    require(sorted_names(dir_) == after_, "the floor left other names than planned");
}

}  // namespace bench
