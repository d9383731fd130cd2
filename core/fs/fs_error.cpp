#include "core/fs/fs_error.hpp"

#include <system_error>

namespace renamer {

static std::string system_description(int error_number) { return std::generic_category().message(error_number); }

void throw_fs_error(int error_number, const std::string& path) {
    throw FsError(error_number, system_description(error_number) + ": '" + path + "'");
}

void throw_fs_error(int error_number, const std::string& from, const std::string& to) {
    throw_fs_error(error_number, from, to, std::string());
}

void throw_fs_error(int error_number, const std::string& from, const std::string& to, const std::string& note) {
    throw FsError(error_number, system_description(error_number) + ": '" + from + "' -> '" + to + "'" + note);
}

}  // namespace renamer
