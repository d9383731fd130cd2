#include "core/run/logged_rename.hpp"

#include <exception>

#include "core/fs/rename_entry.hpp"

namespace renamer {

namespace {

bool put_back(const Directory& katalog, const std::string& stara, const std::string& nowa) {
    try {
        rename_entry(katalog, nowa, stara);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> put_back_or_say_so(const Directory& katalog, const std::string& stara, const std::string& nowa,
                                              const std::exception& line_failure, const LogLine& log) {
    if (put_back(katalog, stara, nowa)) return line_failure.what();
    log({kRenamedWithoutItsLine, stara, kRenamedArrow, nowa});
    return std::nullopt;
}

}  // namespace renamer
