// Each mode, run through the window's own code, against the floor of the
// system calls it cannot avoid, on the same data in the same process.
//
//   rename_bench [--modes=1,3,4,2] [--sizes=1000,10000,100000]
//                [--mp3-sizes=1000,10000] [--reps=9] [--verbose]
//
// Prints a Markdown table and the targets; exits 1 when a target is missed.
// The ratio is the median of the ratios of mode and floor runs made next to
// each other, so that a burst of load on the machine lifts both of a pair.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <vector>

#include "command_line.hpp"
#include "data_set.hpp"
#include "floor_run.hpp"
#include "heap_meter.hpp"
#include "report_format.hpp"
#include "run_check.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"
#include "workload.hpp"

using namespace bench;

namespace {

bool verbose = false;

struct Options {
    std::vector<const RenameMode*> modes = modes_numbered("1,3,4,2");
    std::vector<std::size_t> sizes{1000, 10000, 100000};
    std::vector<std::size_t> mp3_sizes{1000, 10000};
    int reps = 9;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* key) { return option_value(argv[i], key); };
        if (const char* v = value("--modes")) {
            options.modes = modes_numbered(v);
        } else if (const char* v = value("--sizes")) {
            options.sizes = parse_list(v);
        } else if (const char* v = value("--mp3-sizes")) {
            options.mp3_sizes = parse_list(v);
        } else if (const char* v = value("--reps")) {
            options.reps = std::max(5, std::atoi(v));
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            std::cerr << "usage: rename_bench [--modes=1,3,4,2] [--sizes=1000,10000,100000]"
                         " [--mp3-sizes=1000,10000] [--reps=N (at least 5)] [--verbose]\n";
            std::exit(2);
        }
    }
    return options;
}

// The process's CPU time, every thread's: the ID3 mode reads on a second one.
double process_seconds(bool user) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const timeval& t = user ? usage.ru_utime : usage.ru_stime;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

struct Times {
    double wall, cpu;
};

// Wall time and CPU time; with --verbose both on stderr, CPU time split into
// user and system time.
Times seconds_of(const char* what, const std::function<void()>& work) {
    const double user = process_seconds(true), system = process_seconds(false);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double user_spent = process_seconds(true) - user, system_spent = process_seconds(false) - system;
    if (verbose) {
        std::fprintf(stderr, "  %-5s wall %8.1f ms  user %8.1f ms  system %8.1f ms\n", what, wall * 1e3,
                     user_spent * 1e3, system_spent * 1e3);
    }
    return {wall, user_spent + system_spent};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Row {
    const RenameMode* mode;
    std::size_t n;
    double mode_s, floor_s;
    double mode_cpu_s;  // of all the process's threads
    // The median of the ratios of runs made next to each other: a burst of
    // load on the machine then lifts both runs of a pair.
    double ratio;
    std::size_t extra_heap;
    double us_per_entry() const { return mode_s / static_cast<double>(n) * 1e6; }
    double heap_per_entry() const { return static_cast<double>(extra_heap) / static_cast<double>(n); }
};

// One size of one mode: its data, its floor, and the times measured so far.
class SizeRun {
public:
    SizeRun(const RenameMode& mode, std::size_t n, WindowHarness& window, LogFile& log)
        : mode_(mode), n_(n), work_(mode, n, window, log) {}

    // A first, untimed pair warms the caches and lets the libraries load
    // their data; a second run of the mode measures the heap it holds above
    // its starting level.
    void prepare() {
        work_.warm_up();
        work_.run_mode([&](const std::function<void()>& run) {
            HeapPeak heap;
            run();
            extra_heap_ = heap.extra_bytes();
        });
    }

    // One mode run and one floor run next to each other, the mode first on
    // even repetitions and second on odd ones.
    void time_pair(int repetition) {
        if (repetition % 2 == 0) {
            time_mode();
            time_floor();
        } else {
            time_floor();
            time_mode();
        }
        pair_ratios_.push_back(mode_times_.back() / floor_times_.back());
    }

    Row row() const {
        return {&mode_, n_, median(mode_times_), median(floor_times_), median(mode_cpu_times_),
                median(pair_ratios_), extra_heap_};
    }

private:
    void time_mode() {
        work_.run_mode([&](const std::function<void()>& run) {
            const Times times = seconds_of("mode", run);
            mode_times_.push_back(times.wall);
            mode_cpu_times_.push_back(times.cpu);
        });
    }
    void time_floor() {
        work_.run_floor([&](const std::function<void()>& run) { floor_times_.push_back(seconds_of("floor", run).wall); });
    }

    const RenameMode& mode_;
    std::size_t n_;
    Workload work_;
    std::size_t extra_heap_ = 0;
    std::vector<double> mode_times_, floor_times_, mode_cpu_times_, pair_ratios_;
};

// All sizes of one mode, their repetitions interleaved, so that a change in
// the machine's load over the minutes of a run touches every size alike.
std::vector<Row> measure(const RenameMode& mode, const std::vector<std::size_t>& sizes, int reps, WindowHarness& window,
                         LogFile& log) {
    std::vector<std::unique_ptr<SizeRun>> runs;
    for (std::size_t n : sizes) runs.push_back(std::make_unique<SizeRun>(mode, n, window, log));
    for (auto& run : runs) run->prepare();
    for (int r = 0; r < reps; ++r) {
        for (auto& run : runs) run->time_pair(r);
    }
    std::vector<Row> rows;
    for (const auto& run : runs) rows.push_back(run->row());
    return rows;
}

std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

void print_table(const std::vector<Row>& rows) {
    std::cout << "| Mode | Entries | Mode (ms) | Mode CPU (ms) | Floor (ms) | Ratio | Cost per entry (µs) | Extra heap at peak (KiB) | Heap per entry (B) |\n"
              << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Row& row : rows) {
        std::cout << "| " << mode_title(*row.mode) << " | " << grouped(row.n) << " | " << fixed(row.mode_s * 1e3, 1)
                  << " | " << fixed(row.mode_cpu_s * 1e3, 1) << " | " << fixed(row.floor_s * 1e3, 1) << " | " << fixed(row.ratio, 2) << " | "
                  << fixed(row.us_per_entry(), 2) << " | " << fixed(row.extra_heap / 1024.0, 0) << " | "
                  << fixed(row.heap_per_entry(), 0) << " |\n";
    }
}

// The ID3 mode overlaps its reading of tags with its renames: with a core of
// its own for each it must keep up with the floor, on one core it may pay
// for the parsing.
double id3_ratio_limit() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1.0;
    return CPU_COUNT(&cores) >= 2 ? 1.0 : 1.3;
}

// The targets, each checked at the largest size of a mode against its middle
// (for the ID3 mode, with two sizes, against the smaller).
bool print_targets(const std::vector<Row>& rows, const Options& options) {
    bool all_met = true;
    const auto verdict = [&](bool met) {
        all_met = all_met && met;
        return met ? "met" : "MISSED";
    };
    std::cout << "\nTargets:\n";
    for (const RenameMode* mode : options.modes) {
        std::vector<const Row*> of_mode;
        for (const Row& row : rows)
            if (row.mode == mode) of_mode.push_back(&row);
        if (of_mode.empty()) continue;
        const Row& largest = *of_mode.back();
        const Row& middle = *of_mode[of_mode.size() >= 3 ? of_mode.size() - 2 : 0];
        const double ratio_limit = is_id3_mode(*mode) ? id3_ratio_limit() : 1.1;
        const double growth = largest.us_per_entry() / middle.us_per_entry();
        const double floor_growth = (largest.floor_s / static_cast<double>(largest.n)) /
                                    (middle.floor_s / static_cast<double>(middle.n));
        const double heap_growth = largest.heap_per_entry() / middle.heap_per_entry();
        std::cout << "- " << mode_title(*mode) << ": ratio " << fixed(largest.ratio, 2) << " at "
                  << grouped(largest.n) << " (limit " << fixed(ratio_limit, 1) << "): "
                  << verdict(largest.ratio <= ratio_limit) << "; cost per entry " << grouped(largest.n)
                  << " vs " << grouped(middle.n) << ": " << fixed(growth, 2) << "x (floor " << fixed(floor_growth, 2)
                  << "x; limit 1.3): "
                  << verdict(&largest == &middle || growth <= 1.3) << "; heap per entry "
                  << fixed(heap_growth, 2) << "x (limit 1.3): " << verdict(&largest == &middle || heap_growth <= 1.3)
                  << "\n";
    }
    return all_met;
}

std::string machine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string cpu = "unknown CPU";
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    utsname name{};
    uname(&name);
    return cpu + ", " + name.sysname + " " + name.release + ", data on " + tmpfs_root();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    try {
        LogFile log(tmpfs_root() + "/renamer-bench-" + std::to_string(getpid()) + ".log");
        WindowHarness window(log.fd());
        std::cout << "Machine: " << machine() << "\nMedian of " << options.reps
                  << " runs each, mode and floor alternating; the ratio is the median of the\n"
                     "ratios of the runs made next to each other.\n\n"
                  << std::flush;
        std::vector<Row> rows;
        for (const RenameMode* mode : options.modes) {
            for (const Row& row :
                 measure(*mode, is_id3_mode(*mode) ? options.mp3_sizes : options.sizes, options.reps, window, log))
                rows.push_back(row);
            std::cerr << "done: " << mode_title(*mode) << "\n";
        }
        print_table(rows);
        const bool met = print_targets(rows, options);
        std::cout << "\nPeak resident size of the whole benchmark: "
                  << fixed(peak_resident_bytes() / (1024.0 * 1024.0), 1) << " MiB\n";
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "rename_bench: " << e.what() << "\n";
        return 2;
    }
}
