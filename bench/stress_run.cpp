// The stress run: about 100,000 entries of many kinds in each mode, run
// through the window's own code; afterwards every entry must be accounted for
// by the log (renamed, skipped, failed or passed over by the mode's rule) and
// the directory must hold every entry it held, under the name the log gives.
//
//   stress_run [--entries=100000] [--modes=1,2,3,4]
//
// Each mode runs in a process of its own, after a small unmeasured run, so
// that its time and heap do not depend on what another mode loaded or cached
// before it. Exits 1 on any discrepancy.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "command_line.hpp"
#include "heap_meter.hpp"
#include "log_accounting.hpp"
#include "scratch_dir.hpp"
#include "stress_data.hpp"
#include "window_harness.hpp"
#include "tests/support/gui/mode_names.hpp"

using namespace bench;

namespace {

struct Options {
    std::string entries = "100000";
    std::string modes = "1,2,3,4";
    bool one_mode = false;  // a process started for one mode: its row alone
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (const char* v = option_value(argv[i], "--entries")) {
            options.entries = v;
        } else if (const char* v = option_value(argv[i], "--modes")) {
            options.modes = v;
            modes_numbered(v);  // refuses an unknown mode here, in the first process
        } else if (std::string(argv[i]) == "--one-mode") {
            options.one_mode = true;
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
    ScratchDir scratch(std::string("stress-") + english_name(mode));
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
    // The row is ended by the caller, with the process's peak resident size.
    std::printf("| %s | %zu | %zu | %zu | %zu | %zu | %zu | %.2f | %.1f | %.0f |", mode_title(mode).c_str(),
                before.size(), result.renamed, result.skipped, result.failed, result.passed_over, result.other_renames,
                seconds, extra_heap / (1024.0 * 1024.0),
                static_cast<double>(extra_heap) / static_cast<double>(before.size()));
    std::fflush(stdout);
    for (const std::string& d : result.discrepancies) std::cerr << "  " << mode_title(mode) << ": " << d << "\n";
    return result.discrepancies.empty();
}

// A small run of the mode first, unmeasured: the libraries load their data
// and fill their caches there, so that the measured run's heap is its own.
void warm_up(const RenameMode& mode, WindowHarness& window, LogFile& log) {
    ScratchDir scratch(std::string("stress-warm-up-") + english_name(mode));
    create_stress_entries(scratch.path(), stress_entries(mode, 500));
    window.run(mode, scratch.path());
    log.clear();
}

// The modes named, one process each: this program again with --one-mode.
int each_in_its_own_process(const Options& options) {
    std::printf("Data on %s.\n\n", tmpfs_root().c_str());
    std::printf("| Mode | Entries | Renamed | Skipped | Failed | Passed over | Image lines | Run (s) | Extra heap at "
                "peak (MiB) | Heap per entry (B) | Peak resident (MiB) | Result |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    std::fflush(stdout);
    int worst = 0;
    std::stringstream numbers(options.modes);
    for (std::string number; std::getline(numbers, number, ',');) {
        const std::string entries = "--entries=" + options.entries, mode = "--modes=" + number;
        const pid_t child = fork();
        if (child < 0) throw std::runtime_error("cannot start a process for mode " + number);
        if (child == 0) {
            execl("/proc/self/exe", "stress_run", entries.c_str(), mode.c_str(), "--one-mode", nullptr);
            std::perror("stress_run: cannot run itself again");
            _exit(2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
        if (code != 0) std::fprintf(stderr, "stress_run: mode %s ended with status %d\n", number.c_str(), code);
        worst = std::max(worst, code);
    }
    return worst;
}

// One mode, in this process.
int run_one_mode(int argc, char** argv, const Options& options) {
    use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    LogFile log(tmpfs_root() + "/renamer-stress-" + std::to_string(getpid()) + ".log");
    WindowHarness window(log.fd());
    const RenameMode& mode = *modes_numbered(options.modes).at(0);
    warm_up(mode, window, log);
    const bool accounted = stress(mode, std::stoul(options.entries), window, log);
    std::printf(" %.1f | %s |\n", peak_resident_bytes() / (1024.0 * 1024.0),
                accounted ? "all accounted for" : "DISCREPANCIES");
    return accounted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse_options(argc, argv);
        return options.one_mode ? run_one_mode(argc, argv, options) : each_in_its_own_process(options);
    } catch (const std::exception& e) {
        std::cerr << "stress_run: " << e.what() << "\n";
        return 2;
    }
}
