#pragma once
// Reads a run's log back and accounts for every entry of the directory: each
// rename line is replayed on the entries as they stood before the run, and
// the result must be the directory as it stands after it.
#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "stress_data.hpp"

namespace bench {

// Every entry of a directory by its inode number, links not followed.
std::map<ino_t, std::string> inventory(const std::string& dir);

struct Accounting {
    std::size_t renamed = 0, skipped = 0, failed = 0, passed_over = 0;
    std::size_t other_renames = 0;  // lines for companion images, there and back
    std::size_t counted = 0;        // the number the completion box reported
    std::vector<std::string> discrepancies;
};

Accounting account_for_run(const RenameMode& mode, const std::string& dir, const std::vector<StressEntry>& planned,
                           const std::map<ino_t, std::string>& before, const std::map<ino_t, std::string>& after,
                           const std::vector<std::string>& log, const std::string& last_box_text);

}  // namespace bench
