#pragma once
// The floor a mode is measured against: the work no renamer of these entries
// can avoid. One listing, then per entry only its precomputed outcome: the
// renames (renameat2 with RENAME_NOREPLACE) and the log lines, each written
// with one write(2); for MP3 files first one open, one read of the first
// 64 KiB and a close.
#include <string>
#include <unordered_map>
#include <vector>

#include "data_set.hpp"

namespace bench {

class FloorRun {
public:
    FloorRun(const std::string& dir, const DataSet& set);
    // Throws when a rename or a write fails: the floor's data is always clean.
    void run(int log_fd) const;

private:
    struct Step {
        bool read_head = false;
        std::string path, new_path, line;  // line with its line feed
        std::string image_path, image_new_path, image_line;
    };
    std::string dir_;
    std::unordered_map<std::string, Step> steps_;
};

}  // namespace bench
