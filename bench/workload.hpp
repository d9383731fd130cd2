#pragma once
// One mode's data on tmpfs with its floor: either is run through the window
// or the floor, with a measurement wrapped around the run alone; every run is
// checked against the plan and the data put back after it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "data_set.hpp"
#include "floor_run.hpp"
#include "run_check.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"

namespace bench {

class Workload {
public:
    // Takes the run and calls it once, measuring around it.
    using Measure = std::function<void(const std::function<void()>& run)>;

    Workload(const RenameMode& mode, std::size_t n, WindowHarness& window, LogFile& log);
    void run_mode(const Measure& measure);
    void run_floor(const Measure& measure);
    // Both once, unmeasured: caches warm, the libraries' data loaded.
    void warm_up();

private:
    const std::string& dir() const { return scratch_.path(); }
    void reset();

    const RenameMode& mode_;
    DataSet set_;
    ScratchDir scratch_;
    WindowHarness& window_;
    LogFile& log_;
    std::unique_ptr<FloorRun> floor_;
    std::unique_ptr<RunCheck> check_;
};

}  // namespace bench
