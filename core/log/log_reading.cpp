#include "core/log/log_reading.hpp"

#include <array>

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
    // The last line's "through a temporary name", until its own line follows.
    const LoggedRename* pending_temporary = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const auto refuse = [&] { throw NotALog(number, std::string(line)); };
        const bool follows_temporary = pending_temporary != nullptr;
        pending_temporary = nullptr;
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
            // The rename's own line after its move through a temporary name:
            // the entry is under the new name, as for any rename.
            if (follows_temporary) renames.pop_back();
            renames.push_back({LoggedRename::Kind::renamed, std::string(names)});
            continue;
        }
        if (line.starts_with(kThroughTemporaryNameLine)) {
            names = line.substr(kThroughTemporaryNameLine.size());
            if (!has_arrow(names)) refuse();
            renames.push_back({LoggedRename::Kind::through_temporary_name, std::string(names)});
            pending_temporary = &renames.back();
            continue;
        }
        bool known = false;
        for (const std::string_view prefix : kLinesWithoutRename) known = known || line.starts_with(prefix);
        if (!known) refuse();
    }
    if (runs.empty()) throw NotALog(0, "");
    return runs;
}

}  // namespace renamer
