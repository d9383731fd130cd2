#pragma once
// The floor a mode is measured against: the work no renamer of these entries
// can avoid, done the cheapest way the system offers. The directory is opened
// once and everything is named relative to it: the listing read with
// getdents64, then per entry only its precomputed outcome, the renames
// (renameat2 with RENAME_NOREPLACE, or plain renameat on volumes that refuse
// the flag) and the log lines, each written with one write(2); for MP3 files
// first one openat, one read of the first 64 KiB and a close.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data_set.hpp"
#include "scratch_dir.hpp"

namespace bench {

class FloorRun {
public:
    FloorRun(const std::string& dir, const DataSet& set, RenameCall call = RenameCall::no_replace);
    // Throws when a rename or a write fails: the floor's data is always clean.
    void run(int log_fd) const;

private:
    struct Step {
        bool read_head = false;
        std::string new_name, line;  // line with its line feed
        std::string image_name, image_new_name, image_line;
    };
    void take_step(int dir_fd, const char* name, const Step& step, int log_fd) const;
    void rename_one(int dir_fd, const char* from, const char* to) const;

    // Looked up by the listing's own bytes, without a string made per entry.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::string dir_;
    RenameCall call_;
    std::unordered_map<std::string, Step, NameHash, std::equal_to<>> steps_;
};

}  // namespace bench
