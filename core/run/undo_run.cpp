#include "core/run/undo_run.hpp"

#include <cerrno>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/fs_error.hpp"
#include "core/fs/rename_entry.hpp"
#include "core/fs/temporary_name_line.hpp"
#include "core/log/log_texts.hpp"
#include "core/log/log_unescape.hpp"
#include "core/run/logged_rename.hpp"

namespace renamer {

namespace {

// Where " -> " stands in `names`, each place a possible end of the old name.
std::vector<std::size_t> arrows_in(std::string_view names) {
    std::vector<std::size_t> at;
    for (std::size_t p = names.find(kRenamedArrow); p != std::string_view::npos; p = names.find(kRenamedArrow, p + 1))
        at.push_back(p);
    return at;
}

struct Names {
    std::string old_name, new_name;
};

Names split_at(std::string_view names, std::size_t arrow) {
    return {log_unescaped(names.substr(0, arrow)), log_unescaped(names.substr(arrow + kRenamedArrow.size()))};
}


// A line's two renames, the second the first one's way back (mode 2's image
// put back when its file could not follow): together they changed nothing.
bool undo_each_other(const LoggedRename& first, const LoggedRename& second) {
    if (first.kind != LoggedRename::Kind::renamed || second.kind != LoggedRename::Kind::renamed) return false;
    const std::vector<std::size_t> a = arrows_in(first.names), b = arrows_in(second.names);
    if (a.size() != 1 || b.size() != 1) return false;
    const std::string_view x = first.names, y = second.names;
    return x.substr(0, a[0]) == y.substr(b[0] + kRenamedArrow.size()) &&
           x.substr(a[0] + kRenamedArrow.size()) == y.substr(0, b[0]);
}

class Undo {
public:
    Undo(const LoggedRun& run, const VolumeOpener& open, ConsoleLog& log)
        : steps_(log), katalog_(run.directory, open, &steps_), log_(log) {
        // The listing tells the rules which names are other entries'.
        katalog_.list();
    }

    void take_back(const LoggedRename& rename) {
        if (rename.kind == LoggedRename::Kind::renamed)
            take_back_rename(rename.names);
        else if (rename.kind == LoggedRename::Kind::unchecked)
            take_back_unchecked(rename.names);
        else
            take_back_temporary(rename.names);
    }

    UndoCounts counts;

private:
    bool can_go_back(const Names& n) const {
        return katalog_.holds_entry(n.new_name) && !katalog_.holds_other_entry(n.old_name, n.new_name);
    }

    void take_back_rename(std::string_view names) {
        const std::vector<std::size_t> arrows = arrows_in(names);
        // One way to read it: the rename rules themselves refuse what cannot
        // go back, and the reason is asked for only then.
        if (arrows.size() == 1) return move_back(names, split_at(names, arrows[0]));
        std::optional<Names> only;
        for (const std::size_t arrow : arrows) {
            Names n = split_at(names, arrow);
            if (!can_go_back(n)) continue;
            if (only) return refuse(names, kAmbiguousLine);
            only = std::move(n);
        }
        if (!only) return refuse(names, kAmbiguousLine);
        move_back(names, *only);
    }

    // "<old> -> <temporary> -> <new>" with no line of its own: the program
    // stopped in the middle of that rename. Where the entry is under the
    // temporary name it goes back to the old one; where it reached the new
    // name (listed, and the old one not) it goes back from there.
    void take_back_temporary(std::string_view names) {
        const std::vector<std::size_t> arrows = arrows_in(names);
        std::optional<std::pair<Names, std::string>> only;
        for (std::size_t i = 0; i + 1 < arrows.size(); ++i) {
            const std::size_t from = arrows[i] + kRenamedArrow.size();
            const std::string_view temporary = names.substr(from, arrows[i + 1] - from);
            if (!is_temporary_name(temporary)) continue;
            if (only) return refuse(names, kAmbiguousLine);
            only.emplace(Names{log_unescaped(names.substr(0, arrows[i])),
                               log_unescaped(names.substr(arrows[i + 1] + kRenamedArrow.size()))},
                         std::string(temporary));
        }
        if (!only) return refuse(names, kAmbiguousLine);
        const auto& [n, temporary] = *only;
        if (katalog_.holds_entry(temporary)) {
            const Names from_temporary{n.old_name, temporary};
            if (katalog_.holds_other_entry(n.old_name, temporary)) return refuse(names, kOldNameTaken);
            return move_back(names, from_temporary);
        }
        if (katalog_.lists_exactly(n.new_name) && !katalog_.lists_exactly(n.old_name)) {
            if (katalog_.holds_other_entry(n.old_name, n.new_name)) return refuse(names, kOldNameTaken);
            return move_back(names, n);
        }
        // Under its old name: the rename failed and put it back.
    }

    // "<old> -> <new>" told before a plain rename, with no line of its own:
    // the program stopped before the rename was read back. Where the folder
    // lists the new name and not the old one, it goes back from there; else
    // it is under its old name.
    void take_back_unchecked(std::string_view names) {
        std::optional<Names> only;
        for (const std::size_t arrow : arrows_in(names)) {
            Names n = split_at(names, arrow);
            if (!katalog_.lists_exactly(n.new_name) || katalog_.lists_exactly(n.old_name)) continue;
            if (only) return refuse(names, kAmbiguousLine);
            only = std::move(n);
        }
        if (!only) return;
        if (katalog_.holds_other_entry(only->old_name, only->new_name)) return refuse(names, kOldNameTaken);
        move_back(names, *only);
    }

    void move_back(std::string_view names, const Names& n) {
        const auto log = [this](std::initializer_list<std::string_view> parts) { log_.line(parts); };
        try {
            rename_entry(katalog_, n.new_name, n.old_name);
        } catch (const FsError& e) {
            if (!katalog_.holds_entry(n.new_name)) return refuse(names, kNoLongerUnderNewName);
            if (e.error_number() == EEXIST) return refuse(names, kOldNameTaken);
            return refuse(names, e.what());
        } catch (const std::exception& e) {
            return refuse(names, e.what());
        }
        if (const auto failure = log_rename_or_put_back(katalog_, n.new_name, n.old_name, log))
            return refuse(names, *failure);
        ++counts.taken_back;
    }

    void refuse(std::string_view names, std::string_view reason) {
        log_.line({kNotTakenBackLine, log_unescaped(names), kNotTakenBackBecause, reason});
        ++counts.not_taken_back;
    }

    const TemporaryNameLine steps_;
    const Directory katalog_;
    ConsoleLog& log_;
};

}  // namespace

UndoCounts undo_logged_run(const LoggedRun& run, const VolumeOpener& open, ConsoleLog& log, RunPace& pace) {
    write_opening_lines(log, kUndoOpeningLine, run.directory);
    Undo undo(run, open, log);
    const std::vector<LoggedRename>& renames = run.renames;
    for (std::size_t i = renames.size(); i-- > 0;) {
        pace.between_entries();
        if (i > 0 && undo_each_other(renames[i - 1], renames[i])) {
            --i;
            continue;
        }
        undo.take_back(renames[i]);
    }
    return undo.counts;
}

}  // namespace renamer
