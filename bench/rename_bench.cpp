// Each mode, run through the window's own code, against the floor of the
// system calls it cannot avoid, on the same data in the same process, timed
// by Google Benchmark.
//
//   rename_bench [--modes=1,3,4,2] [--sizes=1000,10000,100000]
//                [--mp3-sizes=1000,10000] [--reps=9] [--verbose]
//                [--benchmark_out=FILE --benchmark_out_format=json ...]
//
// One benchmark per mode and size. Each repetition is one run of the mode,
// timed, and next to it one run of the floor (before it in odd repetitions),
// whose time is a counter; its "ratio" counter is the ratio of the two, so
// that the median of the repetitions is the median of the ratios of runs
// made next to each other, which a burst of load on the machine lifts alike.
// The repetitions of all benchmarks are interleaved at random. After the
// table, the targets; exits 1 when one is missed.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.hpp"
#include "heap_meter.hpp"
#include "report_format.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"
#include "workload.hpp"

using namespace bench;

namespace {

struct Options {
    std::vector<const RenameMode*> modes = modes_numbered("1,3,4,2");
    std::vector<std::size_t> sizes{1000, 10000, 100000};
    std::vector<std::size_t> mp3_sizes{1000, 10000};
    int reps = 9;
    bool verbose = false;
    const std::vector<std::size_t>& sizes_of(const RenameMode& mode) const {
        return is_id3_mode(mode) ? mp3_sizes : sizes;
    }
};

// What is left of the command line after Google Benchmark took its own flags.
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
            options.verbose = true;
        } else {
            std::cerr << "usage: rename_bench [--modes=1,3,4,2] [--sizes=1000,10000,100000]"
                         " [--mp3-sizes=1000,10000] [--reps=N (at least 5)] [--verbose (every repetition)]"
                         " [--benchmark_...]\n";
            std::exit(2);
        }
    }
    return options;
}

double seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One mode at one size: its data and floor, made at its first repetition,
// with a first untimed pair that warms the caches and lets the libraries load
// their data, and a run that measures the heap the mode holds above its
// starting level.
struct Prepared {
    std::unique_ptr<Workload> work;
    std::size_t extra_heap = 0;
    int pairs = 0;
};

void run_pair(benchmark::State& state, const RenameMode& mode, std::size_t n, Prepared& prepared, WindowHarness& window,
              LogFile& log) {
    if (!prepared.work) {
        prepared.work = std::make_unique<Workload>(mode, n, window, log);
        prepared.work->warm_up();
        prepared.work->run_mode([&](const std::function<void()>& run) {
            HeapPeak heap;
            run();
            prepared.extra_heap = heap.extra_bytes();
        });
    }
    Workload& work = *prepared.work;
    // Which of the pair goes first alternates from repetition to repetition.
    const bool floor_first = prepared.pairs++ % 2 == 1;
    double mode_s = 0, floor_s = 0;
    const auto floor_untimed = [&] {
        state.PauseTiming();
        work.run_floor([&](const std::function<void()>& run) { floor_s = seconds_of(run); });
        state.ResumeTiming();
    };
    for (auto _ : state) {
        if (floor_first) floor_untimed();
        // The restore after the run and its check are left out of the time.
        work.run_mode([&](const std::function<void()>& run) {
            mode_s = seconds_of(run);
            state.PauseTiming();
        });
        state.ResumeTiming();
        if (!floor_first) floor_untimed();
    }
    const auto entries = static_cast<double>(n);
    state.counters["floor_ms"] = floor_s * 1e3;
    state.counters["ratio"] = mode_s / floor_s;
    state.counters["per_entry"] =
        benchmark::Counter(entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["heap_KiB"] = static_cast<double>(prepared.extra_heap) / 1024.0;
    state.counters["heap_per_entry"] = static_cast<double>(prepared.extra_heap) / entries;
}

// Shows the table as Google Benchmark does and keeps each benchmark's medians.
class MedianKeeper final : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, as Google Benchmark's own table is.
    MedianKeeper() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Run> medians;
};

std::string benchmark_name(const RenameMode& mode, std::size_t n) { return mode_title(mode) + "/" + std::to_string(n); }

// The medians of one mode at one size.
struct Row {
    std::size_t n;
    double ratio, mode_s, floor_s, heap_per_entry;
    double us_per_entry() const { return mode_s / static_cast<double>(n) * 1e6; }
    double floor_us_per_entry() const { return floor_s / static_cast<double>(n) * 1e6; }
};

Row row_of(const benchmark::BenchmarkReporter::Run& run, std::size_t n) {
    const auto counter = [&](const char* name) { return run.counters.at(name).value; };
    return {n, counter("ratio"), run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
            counter("floor_ms") / 1e3, counter("heap_per_entry")};
}

// The ID3 mode overlaps its reading of tags with its renames: with a core of
// its own for each it pays little more than the window thread's status calls
// (the identity check at a file's turn, the image's existence test); on one
// core it pays for the reading and the parsing too.
double id3_ratio_limit() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1.15;
    return CPU_COUNT(&cores) >= 2 ? 1.15 : 1.45;
}

// The ratio at the largest size against its limit, and the growth of the
// cost and of the heap per entry from the middle size to the largest (from
// the smaller of two); with one size there is no growth, and none is claimed.
bool print_targets(const std::vector<Row>& rows, const RenameMode& mode) {
    bool all_met = true;
    const auto verdict = [&](bool met) {
        all_met = all_met && met;
        return met ? "met" : "MISSED";
    };
    const double limit = is_id3_mode(mode) ? id3_ratio_limit() : 1.1;
    const Row& largest = rows.back();
    std::cout << "- " << mode_title(mode) << ": ratio " << fixed(largest.ratio, 3) << " at " << largest.n << " (limit "
              << fixed(limit, 2) << "): " << verdict(largest.ratio <= limit);
    if (rows.size() < 2) {
        std::cout << "; growth per entry: not checked, one size only\n";
        return all_met;
    }
    const Row& middle = rows[rows.size() >= 3 ? rows.size() - 2 : 0];
    const double growth = largest.us_per_entry() / middle.us_per_entry();
    const double heap_growth = largest.heap_per_entry / middle.heap_per_entry;
    std::cout << "; cost per entry " << largest.n << " vs " << middle.n << ": " << fixed(growth, 2) << "x (floor "
              << fixed(largest.floor_us_per_entry() / middle.floor_us_per_entry(), 2)
              << "x; limit 1.30): " << verdict(growth <= 1.3) << "; heap per entry " << fixed(heap_growth, 2)
              << "x (limit 1.30): " << verdict(heap_growth <= 1.3) << "\n";
    return all_met;
}

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of all benchmarks interleaved unless the command line
    // says otherwise: a flag given later wins.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    const Options options = parse_options(arg_count, args.data());
    use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    try {
        LogFile log(tmpfs_root() + "/renamer-bench-" + std::to_string(getpid()) + ".log");
        WindowHarness window(log.fd());
        benchmark::AddCustomContext("data on", tmpfs_root());
        std::map<std::string, Prepared> prepared;
        for (const RenameMode* mode : options.modes) {
            for (std::size_t n : options.sizes_of(*mode)) {
                const std::string name = benchmark_name(*mode, n);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [mode, n, &prepared, &window, &log, name](benchmark::State& state) {
                                                 run_pair(state, *mode, n, prepared[name], window, log);
                                             })
                    ->Iterations(1)
                    ->Repetitions(options.reps)
                    ->DisplayAggregatesOnly(!options.verbose)
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()  // the ID3 mode reads on a second thread
                    ->Unit(benchmark::kMillisecond);
            }
        }
        MedianKeeper reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        std::cout << "\nTargets (medians of " << options.reps << " repetitions):\n";
        bool met = !reporter.medians.empty();
        for (const RenameMode* mode : options.modes) {
            std::vector<Row> rows;
            for (std::size_t n : options.sizes_of(*mode)) {
                const auto found = reporter.medians.find(benchmark_name(*mode, n));
                if (found != reporter.medians.end()) rows.push_back(row_of(found->second, n));
            }
            if (rows.empty()) {
                std::cout << "- " << mode_title(*mode) << ": not run (--benchmark_filter)\n";
                continue;
            }
            met = print_targets(rows, *mode) && met;
        }
        std::cout << "\nPeak resident size of the whole benchmark: "
                  << fixed(peak_resident_bytes() / (1024.0 * 1024.0), 1) << " MiB\n";
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "rename_bench: " << e.what() << "\n";
        return 2;
    }
}
