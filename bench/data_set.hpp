#pragma once
// The entries a benchmark run works on, each with what the mode is expected to
// do with it: the floor does exactly this and nothing more, and both runs are
// checked against it afterwards.
#include <cstddef>
#include <string>
#include <vector>

#include "app/rename_modes.hpp"

namespace bench {

enum class Kind { empty_file, mp3_file, folder };

struct PlannedEntry {
    std::string name;
    Kind kind = Kind::empty_file;
    std::string performer;  // mp3_file: the ID3 values written into its tag
    std::string title;
    std::string new_name;  // empty: the entry keeps its name
    std::string line;      // the entry's log line without its line feed; empty: none
    // The ID3 mode: a companion image renamed before the MP3 file.
    std::string image_name;
    std::string image_new_name;
    std::string image_line;
};

struct DataSet {
    const RenameMode* mode = nullptr;
    std::vector<PlannedEntry> entries;
    // Entries renamed by a run, companion images included.
    std::size_t renames() const;
    // The number the completion box reports.
    std::size_t counted() const;
};

// Mode 1: "087 [Zespół Testowy] Piosenka 87.mp3"; one in twenty passed over
// (not ".mp3"), one in twenty skipped (no bracketed performer).
DataSet performer_names(std::size_t n);
// Modes 3 and 4: mixed-case names with Polish letters, a tenth already in the
// target case.
DataSet lower_case_names(std::size_t n);
DataSet upper_case_names(std::size_t n);
// The same in ASCII, for volumes whose driver stores no other names (fusefat
// refuses every name with a byte above 0x7f).
DataSet ascii_lower_case_names(std::size_t n);
DataSet ascii_upper_case_names(std::size_t n);
// Mode 2: `n` small real MP3 files, each with its own ID3v2 tag, half of them
// with a companion PNG image.
DataSet tagged_mp3_files(std::size_t n);

// The mode's data set with `n` entries (MP3 files in the ID3 mode); throws
// std::invalid_argument for a mode that has no data set.
DataSet data_for(const RenameMode& mode, std::size_t n);

}  // namespace bench
