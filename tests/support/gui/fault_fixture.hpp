#pragma once
// What the fault tests share: the four modes as table rows, two entries to
// rename and a bystander per mode, and a window whose log goes to a
// descriptor of the test's choosing.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "mode_names.hpp"
#include "mp3_files.hpp"
#include "one_line_at_a_time_log.hpp"
#include "run_fixture.hpp"

// The modes by their places in the window's table of modes.
enum class Mode { performer_pattern, id3_tags, lower_case, upper_case };

constexpr const RenameMode& mode_row(Mode mode) { return kRenameModes[static_cast<std::size_t>(mode)]; }
static_assert(std::string_view(mode_row(Mode::performer_pattern).option_value) == "wzorzec_wykonawcy" &&
                  std::string_view(mode_row(Mode::id3_tags).option_value) == "wzorzec_z_tagow" &&
                  std::string_view(mode_row(Mode::lower_case).option_value) == "male_litery" &&
                  std::string_view(mode_row(Mode::upper_case).option_value) == "wielkie_litery",
              "the modes' places in the table");
inline const char* option_of(Mode mode) { return mode_row(mode).option_value; }
inline std::string name_of(Mode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

// Test parameters print as their names, in gtest's output and in ctest's.
inline void PrintTo(Mode mode, std::ostream* out) { *out << name_of(mode); }

inline const std::vector<Mode> kEveryMode = {Mode::performer_pattern, Mode::id3_tags, Mode::lower_case, Mode::upper_case};

inline bool is_case_mode(Mode mode) { return mode == Mode::lower_case || mode == Mode::upper_case; }

// The first line of each mode's log, as the user reads it.
inline std::string opening_line_of(Mode mode, const std::string& directory) {
    return std::string(mode_row(mode).log_texts->opening_line) + directory;
}

inline std::string system_text(int error_number) { return std::generic_category().message(error_number); }

struct Entry {
    std::string name;
    std::string content;
    std::string new_name;
};

// Two entries the mode renames and one it leaves as it is.
struct Layout {
    std::vector<Entry> targets;
    Entry bystander;
    bool bystander_logged = false;  // the mode writes a skip line for it

    // The lines a run writes before its first rename, the opening line and
    // the empty line included, with the entries listed in this order.
    int lines_before_first_rename(const std::vector<std::string>& listing) const {
        int lines = 2;
        for (const std::string& name : listing) {
            if (name != bystander.name) break;
            if (bystander_logged) ++lines;
        }
        return lines;
    }
};

inline Layout layout_for(Mode mode) {
    switch (mode) {
    case Mode::performer_pattern:
        return {{{"[A] pierwszy.mp3", "jeden", "A__pierwszy.mp3"}, {"[B] drugi.mp3", "dwa", "B__drugi.mp3"}},
                {"notatki.txt", "notatki", "notatki.txt"}};
    case Mode::id3_tags:
        return {{{"pierwszy.mp3", mp3_with_tags("Pierwszy Zespół", "Raz"), "PIERWSZY_ZESPÓŁ__Raz.mp3"},
                 {"drugi.mp3", mp3_with_tags("Drugi", "Dwa"), "DRUGI__Dwa.mp3"}},
                {"notatki.txt", "notatki", "notatki.txt"}};
    case Mode::lower_case:
        return {{{"PIERWSZY.TXT", "jeden", "pierwszy.txt"}, {"DRUGI.TXT", "dwa", "drugi.txt"}},
                {"1234", "liczby", "1234"},
                true};
    case Mode::upper_case:
        return {{{"pierwszy.txt", "jeden", "PIERWSZY.TXT"}, {"drugi.txt", "dwa", "DRUGI.TXT"}},
                {"1234", "liczby", "1234"},
                true};
    }
    return {};
}

inline std::vector<std::string> new_names_of(const Layout& layout) {
    std::vector<std::string> names;
    for (const Entry& e : layout.targets) names.push_back(e.new_name);
    return names;
}

class FaultRun : public RunFixture {
protected:
    void add_entries(const Layout& layout) {
        for (const Entry& e : layout.targets) dir.add_file(e.name, e.content);
        dir.add_file(layout.bystander.name, layout.bystander.content);
    }

    ~FaultRun() override {
        app.reset();
        window.reset();
    }

    // A fresh window whose log goes to `fd` instead of the captured file.
    void log_to(int fd) { log_to(std::make_unique<renamer::ConsoleLog>(fd)); }
    // A fresh window that logs to `other_log`.
    void log_to(std::unique_ptr<renamer::ConsoleLog> other_log) {
        app.reset();
        window = std::make_unique<QWidget>();
        other_log_ = std::move(other_log);
        app = std::make_unique<FileRenamerApp>(*window, dialogs, *other_log_, with_rename_faults(rename_faults));
        window->show();
    }

private:
    std::unique_ptr<renamer::ConsoleLog> other_log_;
};

// A run whose log breaks right after a rename: the log is a one-packet pipe
// whose reader takes the first lines, waits for an entry to be renamed to
// one of the names expected, and goes away, so that the run is writing that
// rename's line when the pipe breaks.
class LogBreaksAtRename : public FaultRun {
protected:
    // Runs the mode of `option_value` so, its log's reader taking `lines`
    // lines first; the name the entry was renamed to, empty where none was.
    std::string run_breaking_log_at_rename(const char* option_value, int lines,
                                           const std::vector<std::string>& new_names) {
        OneLineAtATimeLog stepped;
        EXPECT_TRUE(stepped.ready()) << "a one-packet pipe is needed";
        const RenameWatch renames(dir.path());
        EXPECT_TRUE(renames.ready());
        if (!stepped.ready() || !renames.ready()) return "";
        log_to(stepped.write_fd());
        std::string renamed_to;
        std::thread reader([&] {
            std::vector<std::string> taken;
            stepped.take_lines(lines, taken);
            renamed_to = renames.wait_for_rename_to(new_names);
            stepped.close_reader();
        });
        run_mode(option_value);
        stepped.close_writer();
        reader.join();
        return renamed_to;
    }
};
