/*
 * Writes a rename's log line through the callback and, if that throws, renames the entry back;
 * whether this succeeds decides between returning the failure text and writing a second line.
 */
#include "app/logged_rename.hpp"

#include <exception>

#include "app/log_texts.hpp"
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
        log({kRenamedLine, stara, kRenamedArrow, nowa});
        return std::nullopt;
    } catch (const std::exception& line_failure) {
        if (put_back(katalog, stara, nowa)) return line_failure.what();
    }
    // Outside the try block, so an exception from this line reaches the caller.
    log({kRenamedWithoutItsLine, stara, kRenamedArrow, nowa});
    return std::nullopt;
}
