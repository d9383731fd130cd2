#pragma once
// What a run must leave behind: the names, the log lines, and for the mode
// its opening lines and completion box. A run that did less is no measurement.
#include <string>
#include <vector>

#include "data_set.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"

namespace bench {

class RunCheck {
public:
    RunCheck(const std::string& dir, const DataSet& set);
    void after_mode(const LogFile& log, const AnsweringDialogs& dialogs) const;
    void after_floor(const LogFile& log) const;

private:
    const std::string& dir_;
    const DataSet& set_;
    std::vector<std::string> after_;
    std::vector<std::string> lines_;
};

}  // namespace bench
