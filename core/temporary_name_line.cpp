/*
 * Writes one log line from separate pieces, with the three names in the order the entry takes
 * them.
 */
#include "core/temporary_name_line.hpp"

namespace renamer {

void TemporaryNameLine::through_temporary_name(const std::string& from, const std::string& temporary,
                                               const std::string& to) const {
    log_.line({"Zmieniam przez nazwę tymczasową: ", from, " -> ", temporary, " -> ", to});
}

}  // namespace renamer
