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

protected:
    ~RenameSteps() = default;
};

}  // namespace renamer
