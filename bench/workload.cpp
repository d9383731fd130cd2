/*
 * Fills a scratch directory with one mode's data and runs the mode or the floor on it. Each run
 * goes the same way: measured, checked, then reset, so the next one starts from the same names and
 * a cleared log.
 */
#include "workload.hpp"
#include "tests/support/gui/mode_names.hpp"

namespace bench {

Workload::Workload(const RenameMode& mode, std::size_t n, WindowHarness& window, LogFile& log)
    : mode_(mode), set_(data_for(mode, n)), scratch_(std::string("bench-") + english_name(mode)), window_(window),
      log_(log) {
    create_entries(dir(), set_);
    require(sorted_names(dir()) == names_before(set_), "the data was not created as planned");
    // Built here rather than in the initialiser list, because both get a directory that is already
    // filled.
    floor_ = std::make_unique<FloorRun>(dir(), set_);
    check_ = std::make_unique<RunCheck>(dir(), set_);
}

void Workload::run_mode(const Measure& measure) {
    measure([&] { window_.run(mode_, dir()); });
    // The check must come before the reset, which clears the log and restores the directory it
    // looks at.
    check_->after_mode(log_, window_.dialogs);
    reset();
}

void Workload::run_floor(const Measure& measure) {
    measure([&] { floor_->run(log_.fd()); });
    check_->after_floor(log_);
    reset();
}

void Workload::warm_up() {
    const Measure just_run = [](const std::function<void()>& run) { run(); };
    run_mode(just_run);
    run_floor(just_run);
}

void Workload::reset() {
    restore(dir(), set_);
    log_.clear();
}

}  // namespace bench
