#pragma once
// What a run must leave behind: the names, the log lines, and for the mode
// its opening lines and completion box. A run that did less is no measurement.
#include <map>
#include <string>
#include <vector>

#include "data_set.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"

namespace bench {

class RunCheck {
public:
    RunCheck(const std::string& dir, const DataSet& set);
    // Where `temporary_lines_allowed` (volumes that ignore case), a planned
    // rename may also have the line told before a move through a temporary
    // name; answers how many such lines the log held.
    std::size_t after_mode(const LogFile& log, const AnsweringDialogs& dialogs,
                           bool temporary_lines_allowed = false) const;
    void after_floor(const LogFile& log) const;

private:
    bool is_temporary_line_of_plan(const std::string& line) const;
    bool is_unchecked_line_of_plan(const std::string& line) const;

    const std::string& dir_;
    const DataSet& set_;
    std::vector<std::string> after_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> planned_;  // old name -> new name
};

}  // namespace bench
