#pragma once
// A log read back, run by run: the directory each run's opening line names
// and the renames it tells of, in the order they were made. Names stay as
// the log holds them (escaped, and "<old> -> <new>" unsplit), since a name may
// itself contain " -> ": only the directory as it is now can tell where the
// old name ends.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace renamer {

struct LoggedRename {
    enum class Kind {
        renamed,                 // "<old> -> <new>": the entry is under <new>
        through_temporary_name,  // "<old> -> <temporary> -> <new>" with no line of its own
                                 // after it: the entry is under one of the three
    };
    Kind kind;
    std::string names;  // escaped, as logged
};

struct LoggedRun {
    std::string directory;  // unescaped
    std::vector<LoggedRename> renames;
};

// What is not a log: the number of its first line that is none of the log's
// forms (from 1), or 0 where it has no opening line at all.
class NotALog : public std::runtime_error {
public:
    NotALog(std::size_t line_number, const std::string& line);
    std::size_t line_number() const { return line_number_; }

private:
    std::size_t line_number_;
};

// The runs of `text`, oldest first. Throws NotALog where a line matches no
// form of the log, or where there is no opening line before the first entry.
std::vector<LoggedRun> read_log(std::string_view text);

}  // namespace renamer
