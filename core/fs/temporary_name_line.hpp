#pragma once
// The log line written just before an entry moves to a temporary name on its
// way to a name that differs only in letter case: should the program stop
// before the rename ends (a kill included), the log says under which of the
// three names the entry is.
#include <string>
#include <string_view>

#include "core/log/console_log.hpp"
#include "core/fs/rename_steps.hpp"

namespace renamer {

// The line's opening; the three names follow, joined by " -> ".
inline constexpr std::string_view kThroughTemporaryNameLine = "Zmieniam przez nazwę tymczasową: ";

class TemporaryNameLine final : public RenameSteps {
public:
    explicit TemporaryNameLine(ConsoleLog& log) : log_(log) {}
    // "Zmieniam przez nazwę tymczasową: <from> -> <temporary> -> <to>"
    void through_temporary_name(const std::string& from, const std::string& temporary,
                                const std::string& to) const override;

private:
    ConsoleLog& log_;
};

}  // namespace renamer
