/*
 * Drives the renamer's window from the benchmarks and turns mode numbers into entries of
 * kRenameModes and back. A harness builds the app on its own widget, dialogs and log, then calls a
 * mode's operation on it directly. The mode helpers tell modes apart by address, so they need
 * references into that table; a copy of an entry would not be recognised.
 */
#include "window_harness.hpp"

#include <cstdlib>
#include <stdexcept>

#include "command_line.hpp"
#include "tests/support/gui/mode_names.hpp"

namespace bench {

void use_offscreen_platform_unless_set() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

WindowHarness::WindowHarness(int log_fd) : log_(log_fd), window_(std::make_unique<QWidget>()) {
    app_ = std::make_unique<FileRenamerApp>(*window_, dialogs, log_);
    window_->show();
}

WindowHarness::~WindowHarness() {
    // The app holds on to the widget it was built on, so it goes first.
    app_.reset();
    window_.reset();
}

void WindowHarness::run(const RenameMode& mode, const std::string& dir) {
    (app_.get()->*mode.operation)(QString::fromStdString(dir));
}

std::vector<const RenameMode*> modes_numbered(const std::string& numbers) {
    std::vector<const RenameMode*> modes;
    for (const std::size_t number : parse_list(numbers)) {
        // Numbers start at 1: "3" picks index 2, and 0 is refused before the subtraction could
        // wrap round.
        if (number < 1 || number > kRenameModes.size())
            throw std::invalid_argument("no mode " + std::to_string(number));
        modes.push_back(&kRenameModes[number - 1]);
    }
    return modes;
}

std::string mode_title(const RenameMode& mode) {
    // The place comes from the distance to the table's start: the third entry lies 2 away and
    // prints as 3.
    return std::to_string(&mode - kRenameModes.data() + 1) + " " + english_name(mode);
}

bool is_id3_mode(const RenameMode& mode) { return &mode == &mode_named("id3_tags"); }

bool is_case_mode(const RenameMode& mode) {
    return &mode == &mode_named("lower_case") || &mode == &mode_named("upper_case");
}

std::string opening_line(const RenameMode& mode, const std::string& dir) {
    return std::string(mode.log_texts->opening_line) + dir;
}

QString completion_text(std::size_t count) {
    return QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(count);
}

}  // namespace bench
