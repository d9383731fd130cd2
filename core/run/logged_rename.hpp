#pragma once
// The line of a rename that happened. No entry may stay renamed without its
// line, and no line may say what did not happen: a rename whose line cannot
// be written is undone, so that the failure reported for it next is true.
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/log/log_texts.hpp"
#include "core/fs/directory.hpp"

namespace renamer {

// One log line, given as its parts.
using LogLine = std::function<void(std::initializer_list<std::string_view>)>;

// The way back once the success line of the rename of `old_name` to `new_name` has
// failed with `line_failure`: the entry is put back under `old_name` and the
// failure returned; where it cannot go back, the line that says so is
// written and nothing returned.
std::optional<std::string> put_back_or_say_so(const Directory& directory, const std::string& old_name,
                                              const std::string& new_name, const std::exception& line_failure,
                                              const LogLine& log);

// Writes the success line of the rename of `old_name` to `new_name`, just made in
// `directory`, through `log` (called with the line's parts). When the line
// cannot be written the entry is put back under `old_name` and the line's
// failure returned, for the caller to report as the entry's failure. When it
// cannot be put back the rename stands, and a line saying that the name was
// changed but its line was lost is written in place of the success line;
// nothing is returned then, as for a logged rename. Throws only when not even
// that line can be written. A template, so that the common case costs the
// modes no call through a std::function.
template <typename WriteLine>
std::optional<std::string> log_rename_or_put_back(const Directory& directory, const std::string& old_name,
                                                  const std::string& new_name, const WriteLine& log) {
    try {
        log({kRenamedLine, old_name, kRenamedArrow, new_name});
        return std::nullopt;
    } catch (const std::exception& line_failure) {
        return put_back_or_say_so(directory, old_name, new_name, line_failure, LogLine(log));
    }
}

}  // namespace renamer
