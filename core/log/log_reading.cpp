#include "core/log/log_reading.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "core/fs/temporary_name_line.hpp"
#include "core/log/log_texts.hpp"
#include "core/log/log_unescape.hpp"

namespace renamer {

namespace {

const std::array<std::string_view, 5> kOpeningLines{kPerformerPatternLog.opening_line, kId3TagsLog.opening_line,
                                                    kLowerCaseLog.opening_line, kUpperCaseLog.opening_line,
                                                    kUndoOpeningLine};

// Lines that tell of no rename that stands: entries passed over, failures,
// and renames not taken back.
const std::array<std::string_view, 5> kLinesWithoutRename{kPerformerPatternLog.skip_prefix, kId3TagsLog.skip_prefix,
                                                          kPerformerPatternLog.failure_prefix,
                                                          kId3TagsLog.failure_prefix, kNotTakenBackLine};

bool has_arrow(std::string_view names) { return names.find(kRenamedArrow) != std::string_view::npos; }


// Whether `told`, a line told before a rename's moves, is that of the rename
// whose own line gives `names` ("<old> -> <new>"): the same two names, with
// a temporary one between them where it went through one.
bool closes(const LoggedRename& told, std::string_view names) {
    if (told.kind == LoggedRename::Kind::unchecked) return told.names == names;
    const std::string_view t = told.names;
    for (std::size_t a = t.find(kRenamedArrow); a != std::string_view::npos; a = t.find(kRenamedArrow, a + 1)) {
        const std::size_t from = a + kRenamedArrow.size();
        const std::size_t b = t.find(kRenamedArrow, from);
        if (b == std::string_view::npos) break;
        if (!is_temporary_name(t.substr(from, b - from))) continue;
        if (t.size() - (b - a) == names.size() && t.substr(0, a) == names.substr(0, a) && t.substr(b) == names.substr(a))
            return true;
    }
    return false;
}

std::string message_for(std::size_t line_number, const std::string& line) {
    if (line_number == 0) return "brak wiersza otwierającego przebieg";
    return "wiersz " + std::to_string(line_number) + ": " + line;
}

}  // namespace

NotALog::NotALog(std::size_t line_number, const std::string& line)
    : std::runtime_error(message_for(line_number, line)), line_number_(line_number) {}

std::vector<LoggedRun> read_log(std::string_view text) {
    std::vector<LoggedRun> runs;
    std::size_t number = 0;
    // The run's lines told before a rename's moves, until its own line
    // follows: at once, or (renames read back in a batch) a few lines later.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const auto refuse = [&] { throw NotALog(number, std::string(line)); };
        bool opening = false;
        for (const std::string_view prefix : kOpeningLines)
            if (line.starts_with(prefix)) {
                runs.push_back({log_unescaped(line.substr(prefix.size())), {}});
                opening = true;
                break;
            }
        if (opening) continue;
        if (runs.empty()) refuse();
        if (line.empty()) continue;
        std::vector<LoggedRename>& renames = runs.back().renames;
        std::string_view names;
        if (line.starts_with(kRenamedLine))
            names = line.substr(kRenamedLine.size());
        else if (line.starts_with(kRenamedWithoutItsLine))
            names = line.substr(kRenamedWithoutItsLine.size());
        if (!names.empty()) {
            if (!has_arrow(names)) refuse();
            // The rename's own line after the line told before its moves: the
            // entry is under the new name, as for any rename. The latest such
            // line of the same names is the one it closes.
            for (std::size_t i = renames.size(); i-- > 0;) {
                if (renames[i].kind == LoggedRename::Kind::renamed) continue;
                if (closes(renames[i], names)) {
                    renames.erase(renames.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            renames.push_back({LoggedRename::Kind::renamed, std::string(names)});
            continue;
        }
        for (const auto& [prefix, kind] :
             {std::pair{kThroughTemporaryNameLine, LoggedRename::Kind::through_temporary_name},
              std::pair{kUncheckedRenameLine, LoggedRename::Kind::unchecked}}) {
            if (!line.starts_with(prefix)) continue;
            names = line.substr(prefix.size());
            if (!has_arrow(names)) refuse();
            renames.push_back({kind, std::string(names)});
            break;
        }
        if (!names.empty()) continue;
        bool known = false;
        for (const std::string_view prefix : kLinesWithoutRename) known = known || line.starts_with(prefix);
        if (!known) refuse();
    }
    if (runs.empty()) throw NotALog(0, "");
    return runs;
}

}  // namespace renamer
