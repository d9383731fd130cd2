#pragma once
// The stress run's entries: many kinds and outcomes mixed, each with the
// outcomes it may have, so that afterwards every one can be accounted for.
#include <cstddef>
#include <string>
#include <vector>

#include "app/rename_modes.hpp"

namespace bench {

enum Outcome : unsigned {
    renamed = 1,      // its own success line
    skipped = 2,      // the mode's skip line
    failed = 4,       // the mode's failure line
    passed_over = 8,  // no line of its own (not selected by the mode)
};

enum class StressKind { file, mp3, folder, dangling_link, fifo };

struct StressEntry {
    std::string name;
    StressKind kind = StressKind::file;
    std::string content;           // file: its bytes; mp3: built from the tag below
    std::string performer, title;  // mp3: empty performer and title: no tag at all
    bool performer_only = false;   // mp3: a tag without a title
    unsigned outcomes = 0;         // the outcomes allowed
    int pair = -1;                 // entries of one pair: exactly one is renamed
};

// About `n` entries for the mode.
std::vector<StressEntry> stress_entries(const RenameMode& mode, std::size_t n);
void create_stress_entries(const std::string& dir, const std::vector<StressEntry>& entries);

}  // namespace bench
