/*
 * Checks a finished run by comparing the log, the directory before and after, and the planned
 * entries. account_for_run() goes through the log line by line, replays its renames on the earlier
 * inventory and notes one outcome per name; then it compares the replayed names with the later
 * inventory, the outcomes with the plan, and the closing box with the number of renames. Entries
 * are matched by inode number, which a rename within the directory leaves unchanged. Mismatches
 * found in this comparison are collected as text instead of thrown.
 */
#include "log_accounting.hpp"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>

#include "core/log/log_unescape.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"

namespace bench {

namespace {

// An empty prefix starts nothing: a mode without failure lines has none.
bool starts_with(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }

// An empty suffix matches, unlike an empty prefix above: a skip text with nothing after the name
// still has to be recognised.
bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// The case modes take every name, other modes only those ending in ".mp3" exactly; "a.MP3" is not
// selected there.
bool selected_by(const RenameMode& mode, const std::string& name) {
    return is_case_mode(mode) || ends_with(name, ".mp3");
}

// Replays the log's renames on the entries as they stood before the run.
class Replay {
public:
    // final_ maps inode to name and holder_ the reverse. rename() changes both together, or
    // neither when it returns false.
    explicit Replay(const std::map<ino_t, std::string>& before) : final_(before) {
        for (const auto& [inode, name] : before) holder_[name] = inode;
    }

    // False, with the reason, when the line renames a name nobody holds or
    // onto a name another entry holds.
    bool rename(const std::string& from, const std::string& to, std::string& why) {
        const auto held = holder_.find(from);
        if (held == holder_.end()) {
            why = "renames '" + from + "', which no entry holds";
            return false;
        }
        const ino_t inode = held->second;
        // Has to come before the check for a held target, which would find the entry itself.
        if (from == to) return true;
        if (holder_.count(to) != 0) {
            why = "renames '" + from + "' onto '" + to + "', which another entry holds";
            return false;
        }
        // Freeing the old name lets later lines reuse it: once "b" has become "c", a line for "a"
        // to "b" is accepted, while in the opposite order it is refused.
        holder_.erase(held);
        holder_[to] = inode;
        final_[inode] = to;
        return true;
    }

    const std::map<ino_t, std::string>& final_names() const { return final_; }

private:
    std::map<ino_t, std::string> final_;
    std::unordered_map<std::string, ino_t> holder_;
};

}  // namespace

// Symbolic links are recorded as themselves, not as their targets. If two names share an inode,
// only the first one listed is kept.
std::map<ino_t, std::string> inventory(const std::string& dir) {
    std::map<ino_t, std::string> entries;
    DIR* d = opendir(dir.c_str());
    require(d != nullptr, "cannot list " + dir);
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat info;
        require(fstatat(dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0, std::string("cannot stat ") + e->d_name);
        entries.emplace(info.st_ino, e->d_name);
    }
    closedir(d);
    return entries;
}

Accounting account_for_run(const RenameMode& mode, const std::string& dir, const std::vector<StressEntry>& planned,
                           const std::map<ino_t, std::string>& before, const std::map<ino_t, std::string>& after,
                           const std::vector<std::string>& log, const std::string& last_box_text) {
    Accounting result;
    auto discrepancy = [&](std::string text) {
        // Only the first 20 texts are kept: an empty list means no mismatch was found, but a list
        // of 20 may stand for more.
        if (result.discrepancies.size() < 20) result.discrepancies.push_back(std::move(text));
    };
    const renamer::ModeLogTexts& texts = *mode.log_texts;

    // 0 means no line has been seen yet. The outcomes are bits, so a planned entry can allow
    // several at once.
    std::unordered_map<std::string, unsigned> outcome_of;  // snapshot name -> the outcome its lines show
    for (const auto& [inode, name] : before) outcome_of[name] = 0;

    if (log.size() < 2 || log[0] != opening_line(mode, dir) || !log[1].empty())
        discrepancy("the log does not begin with the opening line and an empty line");
    Replay replay(before);
    // A refused line changes nothing, so the first outcome recorded for a name stands.
    const auto settle = [&](const std::string& name, unsigned outcome, const std::string& line) {
        const auto found = outcome_of.find(name);
        if (found == outcome_of.end()) return discrepancy("a line for an entry not in the listing: " + line);
        if (!selected_by(mode, name)) return discrepancy("a line for an entry the mode passes over: " + line);
        if (found->second != 0) return discrepancy("a second outcome for one entry: " + line);
        found->second = outcome;
    };
    for (std::size_t i = 2; i < log.size(); ++i) {
        // Names with control characters are logged escaped; read them back.
        const std::string line = renamer::log_unescaped(log[i]);
        // A rename whose own line was lost is told by a line of its own.
        const std::size_t rename_prefix = starts_with(line, renamer::kRenamedLine) ? renamer::kRenamedLine.size()
                                          : starts_with(line, renamer::kRenamedWithoutItsLine)
                                              ? renamer::kRenamedWithoutItsLine.size()
                                              : 0;
        if (rename_prefix != 0) {
            const std::size_t arrow = line.find(renamer::kRenamedArrow, rename_prefix);
            if (arrow == std::string::npos) {
                discrepancy("a success line without an arrow: " + line);
                continue;
            }
            const std::string from = line.substr(rename_prefix, arrow - rename_prefix);
            const std::string to = line.substr(arrow + renamer::kRenamedArrow.size());
            std::string why;
            // A rename the replay refuses still goes on to settle() below, so its entry is not
            // also reported as having no line.
            if (!replay.rename(from, to, why)) discrepancy("the log " + why);
            // In the ID3 mode a line for an image renames it along with its MP3 file.
            if (is_id3_mode(mode) && !ends_with(from, ".mp3")) {
                ++result.other_renames;
                continue;
            }
            settle(from, renamed, line);
        } else if (starts_with(line, texts.skip_prefix) && ends_with(line, texts.skip_suffix)) {
            // The name is what lies between the two texts: a 40-byte line with a 9-byte prefix and
            // a 5-byte suffix holds a 26-byte name from byte 9 on.
            settle(line.substr(texts.skip_prefix.size(),
                               line.size() - texts.skip_prefix.size() - texts.skip_suffix.size()),
                   skipped, line);
        } else if (starts_with(line, texts.failure_prefix)) {
            // Generated names hold no ":", so the name ends at the first ": ".
            const std::size_t colon = line.find(": ", texts.failure_prefix.size());
            if (colon == std::string::npos) {
                discrepancy("a failure line without a description: " + line);
                continue;
            }
            settle(line.substr(texts.failure_prefix.size(), colon - texts.failure_prefix.size()), failed, line);
        } else {
            discrepancy("a line of no known form: " + line);
        }
    }

    // None lost, none added, and each entry under the name the log gives it.
    if (after.size() != before.size())
        discrepancy("the directory held " + std::to_string(before.size()) + " entries and now holds " +
                    std::to_string(after.size()));
    // Equal sizes prove little, as one lost and one added entry cancel out; this loop and the next
    // find both. before.at() cannot throw here, since the replay never adds an inode.
    for (const auto& [inode, name] : replay.final_names()) {
        const auto now = after.find(inode);
        if (now == after.end())
            discrepancy("the entry first named '" + before.at(inode) + "' is gone");
        else if (now->second != name)
            discrepancy("'" + before.at(inode) + "' is now '" + now->second + "', the log says '" + name + "'");
    }
    for (const auto& [inode, name] : after) {
        if (before.count(inode) == 0) discrepancy("a new entry '" + name + "'");
    }

    // Each entry's outcome is one it may have; each pair renamed one of two.
    if (planned.size() != before.size()) discrepancy("the listing does not hold the planned entries");
    std::map<int, int> pair_renames;
    for (const StressEntry& entry : planned) {
        const auto found = outcome_of.find(entry.name);
        if (found == outcome_of.end()) {
            discrepancy("a planned entry missing from the listing: " + entry.name);
            continue;
        }
        unsigned outcome = found->second;
        if (outcome == 0 && !selected_by(mode, entry.name)) outcome = passed_over;
        // Tested before the mask, since 0 shares no bit with it and would be reported as an
        // unexpected outcome.
        if (outcome == 0)
            discrepancy("no line for the entry " + entry.name);
        else if ((outcome & entry.outcomes) == 0)
            discrepancy("an unexpected outcome for " + entry.name);
        result.renamed += outcome == renamed;
        result.skipped += outcome == skipped;
        result.failed += outcome == failed;
        result.passed_over += outcome == passed_over;
        // Adding 0 still creates the map entry, so a pair with no rename at all turns up below
        // with a count of 0, and one with both renamed with 2.
        if (entry.pair >= 0) pair_renames[entry.pair] += outcome == renamed;
    }
    for (const auto& [pair, count] : pair_renames) {
        if (count != 1) discrepancy("a pair with " + std::to_string(count) + " renames");
    }

    // The images in other_renames are left out of this number, so 10 renamed MP3 files with 5
    // images call for the text for 10.
    const std::string expected_box = completion_text(result.renamed).toStdString();
    if (last_box_text != expected_box)
        discrepancy("the run ended with \"" + last_box_text + "\", not \"" + expected_box + "\"");
    result.counted = result.renamed;
    return result;
}

}  // namespace bench
