#include "app/logged_rename.hpp"

#include <exception>

#include "core/rename_entry.hpp"

namespace {

bool put_back(const renamer::Directory& katalog, const std::string& stara, const std::string& nowa) {
    try {
        renamer::rename_entry(katalog, nowa, stara);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> log_rename_or_put_back(const renamer::Directory& katalog, const std::string& stara,
                                                  const std::string& nowa, const LogLine& log) {
    try {
        log({"Zmieniono: ", stara, " -> ", nowa});
        return std::nullopt;
    } catch (const std::exception& line_failure) {
        if (put_back(katalog, stara, nowa)) return line_failure.what();
    }
    log({"Zmieniono nazwę, ale nie udało się zapisać wiersza dziennika: ", stara, " -> ", nowa});
    return std::nullopt;
}
