/*
 * Takes back a rename whose success line could not be written, and logs the loss itself only when
 * the entry cannot return to its old name.
 */
#include "core/run/logged_rename.hpp"

#include <exception>

#include "core/fs/rename_entry.hpp"

namespace renamer {

namespace {

bool put_back(const Directory& directory, const std::string& old_name, const std::string& new_name) {
    try {
        // The names are swapped for the way back; an entry created meanwhile under old_name is not
        // replaced, and the result is false.
        rename_entry(directory, new_name, old_name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> put_back_or_say_so(const Directory& directory, const std::string& old_name,
                                              const std::string& new_name, const std::exception& line_failure,
                                              const LogLine& log) {
    if (put_back(directory, old_name, new_name)) return line_failure.what();
    log({kRenamedWithoutItsLine, old_name, kRenamedArrow, new_name});
    return std::nullopt;
}

}  // namespace renamer
