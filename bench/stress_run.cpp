// The stress run: about 100,000 entries of many kinds in each mode, run
// through the window's own code; afterwards every entry must be accounted for
// by the log (renamed, skipped, failed or passed over by the mode's rule) and
// the directory must hold every entry it held, under the name the log gives.
//
//   stress_run [--entries=100000] [--modes=1,2,3,4]
//
// Exits 1 on any discrepancy.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.hpp"
#include "heap_meter.hpp"
#include "log_accounting.hpp"
#include "scratch_dir.hpp"
#include "stress_data.hpp"
#include "window_harness.hpp"

using namespace bench;

namespace {

struct Options {
    std::size_t entries = 100000;
    std::vector<const RenameMode*> modes = modes_numbered("1,2,3,4");
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (const char* v = option_value(argv[i], "--entries")) {
            options.entries = std::stoul(v);
        } else if (const char* v = option_value(argv[i], "--modes")) {
            options.modes = modes_numbered(v);
        } else {
            std::cerr << "usage: stress_run [--entries=100000] [--modes=1,2,3,4]\n";
            std::exit(2);
        }
    }
    return options;
}

// One mode on a fresh directory; true when every entry is accounted for.
bool stress(const RenameMode& mode, std::size_t n, WindowHarness& window, LogFile& log) {
    const std::vector<StressEntry> planned = stress_entries(mode, n);
    ScratchDir scratch(std::string("stress-") + mode.english_name);
    create_stress_entries(scratch.path(), planned);
    const auto before = inventory(scratch.path());
    log.clear();

    const auto start = std::chrono::steady_clock::now();
    std::size_t extra_heap = 0;
    {
        HeapPeak heap;
        window.run(mode, scratch.path());
        extra_heap = heap.extra_bytes();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const Accounting result = account_for_run(mode, scratch.path(), planned, before, inventory(scratch.path()),
                                              log.lines(), window.dialogs.last_text.toStdString());
    std::printf("| %s | %zu | %zu | %zu | %zu | %zu | %zu | %.2f | %.1f | %.0f | %s |\n", mode_title(mode).c_str(),
                before.size(), result.renamed, result.skipped, result.failed, result.passed_over,
                result.other_renames, seconds, extra_heap / (1024.0 * 1024.0),
                static_cast<double>(extra_heap) / static_cast<double>(before.size()),
                result.discrepancies.empty() ? "all accounted for" : "DISCREPANCIES");
    std::fflush(stdout);
    for (const std::string& d : result.discrepancies) std::cerr << "  " << mode_title(mode) << ": " << d << "\n";
    return result.discrepancies.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    try {
        LogFile log(tmpfs_root() + "/renamer-stress-" + std::to_string(getpid()) + ".log");
        WindowHarness window(log.fd());
        std::printf("Data on %s.\n\n", tmpfs_root().c_str());
        std::printf("| Mode | Entries | Renamed | Skipped | Failed | Passed over | Image lines | Run (s) | Extra heap at peak (MiB) | Heap per entry (B) | Result |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
        bool all = true;
        for (const RenameMode* mode : options.modes) all = stress(*mode, options.entries, window, log) && all;
        std::printf("\nPeak resident size of the whole stress run: %.1f MiB\n", peak_resident_bytes() / (1024.0 * 1024.0));
        return all ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "stress_run: " << e.what() << "\n";
        return 2;
    }
}
