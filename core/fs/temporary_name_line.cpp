#include "core/fs/temporary_name_line.hpp"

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

}  // namespace renamer
