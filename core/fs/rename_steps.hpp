#pragma once
// What a rename tells of its moves before it makes them, so that a log can
// say where an entry is should the program stop in the middle of a rename.
#include <string>

namespace renamer {

class RenameSteps {
public:
    // The entry `from` is about to go to `temporary` on its way to `to`:
    // until the rename returns it is under one of those names. May throw
    // (a log that cannot be written): nothing has moved yet.
    virtual void through_temporary_name(const std::string& from, const std::string& temporary,
                                        const std::string& to) const = 0;
    // The entry `from` is about to go to `to` by one plain rename whose
    // spelling is read back later, with others (rename_entry_line_may_wait):
    // until `checked` or a move back is told, it is under one of the two.
    // May throw: nothing has moved yet.
    virtual void before_unchecked_rename(const std::string& from, const std::string& to) const = 0;
    // That rename's spelling was found in the directory: its success line.
    // Throws where it cannot be written.
    virtual void checked(const std::string& from, const std::string& to) const = 0;

protected:
    ~RenameSteps() = default;
};

}  // namespace renamer
