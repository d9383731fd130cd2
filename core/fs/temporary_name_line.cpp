/*
 * Turns each step of a rename into one log line, and tells by its shape alone whether a name is a
 * temporary one.
 */
#include "core/fs/temporary_name_line.hpp"

#include <cstddef>

#include "core/log/log_texts.hpp"

namespace renamer {

void TemporaryNameLine::through_temporary_name(const std::string& from, const std::string& temporary,
                                               const std::string& to) const {
    log_.line({kThroughTemporaryNameLine, from, " -> ", temporary, " -> ", to});
}

void TemporaryNameLine::before_unchecked_rename(const std::string& from, const std::string& to) const {
    log_.line({kUncheckedRenameLine, from, kRenamedArrow, to});
}

void TemporaryNameLine::checked(const std::string& from, const std::string& to) const {
    log_.line({kRenamedLine, from, kRenamedArrow, to});
}

bool is_temporary_name(std::string_view name) {
    if (!name.starts_with(kTemporaryNamePrefix)) return false;
    name.remove_prefix(kTemporaryNamePrefix.size());
    const std::size_t dash = name.find('-');
    // Digits are needed on both sides of the first dash: "12-3" passes, while "-3", "12" and "12-"
    // fail.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
    // Only the first dash is skipped, so a second one fails as a non-digit: "1-2-3" is refused.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

}  // namespace renamer
