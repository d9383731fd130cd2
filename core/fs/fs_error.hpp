#pragma once
// Failures of file-system operations. Every mode reports a failure through its
// description text, so the text carries the system's wording and the path(s).
#include <stdexcept>
#include <string>

namespace renamer {

class FsError : public std::runtime_error {
public:
    FsError(int error_number, const std::string& description)
        : std::runtime_error(description), error_number_(error_number) {}
    int error_number() const noexcept { return error_number_; }

private:
    int error_number_;
};

// "<system description>: '<path>'", the way the platform words such failures.
[[noreturn]] void throw_fs_error(int error_number, const std::string& path);
// "<system description>: '<from>' -> '<to>'" for operations on two paths.
[[noreturn]] void throw_fs_error(int error_number, const std::string& from, const std::string& to);
// The same text, followed by `note`.
[[noreturn]] void throw_fs_error(int error_number, const std::string& from, const std::string& to,
                                 const std::string& note);

}  // namespace renamer
