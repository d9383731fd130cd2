#pragma once
// The log lines a rename writes of its own steps: the one just before an
// entry moves to a temporary name on its way to a name that differs only in
// letter case, and the one just before a plain rename whose spelling is read
// back later, then its success line once it is. Should the program stop
// before the rename's own line (a kill included), the log says under which
// of the names it gives the entry is.
#include <string>
#include <string_view>

#include "core/log/console_log.hpp"
#include "core/fs/rename_steps.hpp"

namespace renamer {

// The line's opening; the three names follow, joined by " -> ".
inline constexpr std::string_view kThroughTemporaryNameLine = "Zmieniam przez nazwę tymczasową: ";

// The rename rules' temporary names are this prefix, the process number, "-"
// and a counter: ".kolvendar-<digits>-<digits>". They hold no " -> ", so a
// line that tells one splits where it stands between two arrows.
inline constexpr std::string_view kTemporaryNamePrefix = ".kolvendar-";
bool is_temporary_name(std::string_view name);
// The line's opening; the two names follow, joined by " -> ".
inline constexpr std::string_view kUncheckedRenameLine = "Zmieniam bez nazwy tymczasowej: ";

class TemporaryNameLine final : public RenameSteps {
public:
    explicit TemporaryNameLine(ConsoleLog& log) : log_(log) {}
    // "Zmieniam przez nazwę tymczasową: <from> -> <temporary> -> <to>"
    void through_temporary_name(const std::string& from, const std::string& temporary,
                                const std::string& to) const override;
    // "Zmieniam bez nazwy tymczasowej: <from> -> <to>"
    void before_unchecked_rename(const std::string& from, const std::string& to) const override;
    // "Zmieniono: <from> -> <to>"
    void checked(const std::string& from, const std::string& to) const override;

private:
    ConsoleLog& log_;
};

}  // namespace renamer
