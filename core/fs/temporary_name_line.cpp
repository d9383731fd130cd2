#include "core/fs/temporary_name_line.hpp"

namespace renamer {

void TemporaryNameLine::through_temporary_name(const std::string& from, const std::string& temporary,
                                               const std::string& to) const {
    log_.line({kThroughTemporaryNameLine, from, " -> ", temporary, " -> ", to});
}

}  // namespace renamer
