// The terminal command's three ways over the benchmark's data on tmpfs, each
// next to what it is measured against, in the same process:
//   plan against the floor, run against the floor, undo against a run.
// Each repetition makes the four in turn and is checked: the plan changes
// nothing, the run gives the planned names, the undo gives the first names
// back.
//
//   command_bench [--modes=1,3,4,2] [--entries=100000] [--mp3-files=10000] [--reps=9]
//
// Prints the medians of the ratios of runs made next to each other; exits 1
// when one is above its limit (1.10).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/signal_pace.hpp"
#include "command_line.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/planning_volume.hpp"
#include "core/log/console_log.hpp"
#include "core/log/log_reading.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"
#include "core/run/undo_run.hpp"
#include "data_set.hpp"
#include "floor_run.hpp"
#include "report_format.hpp"
#include "scratch_dir.hpp"

using namespace bench;

namespace {

// What measure needs of a mode: the function that runs it, the line that opens its log, the maker
// of its data, and whether its size comes from --mp3-files rather than --entries.
struct ModeBench {
    const char* number;
    const char* title;
    long long (*run)(const renamer::RunContext&);
    std::string_view opening_line;
    DataSet (*data)(std::size_t);
    bool mp3;
};

// Modes are measured in this table's order, whatever order --modes gives: main walks the table and
// asks only whether each number occurs in the option's text.
const ModeBench kModes[] = {
    {"1", "1 performer_pattern", renamer::rename_by_performer_pattern, renamer::kPerformerPatternLog.opening_line,
     performer_names, false},
    {"2", "2 id3_tags", renamer::rename_from_id3_tags, renamer::kId3TagsLog.opening_line, tagged_mp3_files, true},
    {"3", "3 lower_case", renamer::rename_to_lower_case, renamer::kLowerCaseLog.opening_line, lower_case_names, false},
    {"4", "4 upper_case", renamer::rename_to_upper_case, renamer::kUpperCaseLog.opening_line, upper_case_names, false},
};

double seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps its order. Of 9 values it takes index 4, the true
// middle; of 4 values index 2, the upper of the two middle ones. The list must hold at least one
// value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ends the program at once, since the ratio of a run that did the wrong work says nothing; 2 keeps
// this apart from the 1 of a missed limit.
void require(bool condition, const char* what) {
    if (!condition) {
        std::cerr << "command_bench: " << what << "\n";
        std::exit(2);
    }
}

struct Ratios {
    double plan, run, undo;
};

// One folder serves every repetition. The floor works on it and restore gives the first names
// back; the plan leaves them, the run changes them and the undo returns them, so each step leaves
// what the next one starts from.
Ratios measure(const ModeBench& mode, std::size_t n, int reps) {
    const DataSet set = mode.data(n);
    ScratchDir scratch(std::string("command-") + mode.number);
    create_entries(scratch.path(), set);
    LogFile log_file(scratch.path() + ".log");
    const FloorRun floor(scratch.path(), set);
    const std::vector<std::string> before = names_before(set), after = names_after(set);
    const renamer::VolumeOpener real = renamer::open_descriptor_volume, planned = renamer::open_planning_volume;
    renamer::ConsoleLog log(log_file.fd());
    std::vector<double> plan_ratios, run_ratios, undo_ratios;
    for (int rep = 0; rep < reps; ++rep) {
        const double floor_s = seconds_of([&] { floor.run(log_file.fd()); });
        restore(scratch.path(), set);
        log_file.clear();
        cli::SignalPace pace;
        // Plan and run share this path, with the same mode function and log; the opener alone
        // differs.
        const auto run_over = [&](const renamer::VolumeOpener& open) {
            renamer::write_opening_lines(log, mode.opening_line, scratch.path());
            mode.run({scratch.path(), open, log, pace});
        };
        const double plan_s = seconds_of([&] { run_over(planned); });
        require(sorted_names(scratch.path()) == before, "the plan changed the folder");
        // The plan has logged as well; without this the text read back for the undo would hold its
        // lines beside the real run's.
        log_file.clear();
        const double run_s = seconds_of([&] { run_over(real); });
        require(sorted_names(scratch.path()) == after, "the run did not give the planned names");
        // Copied out before the clearing, because the undo works from these lines and writes into
        // the same log. Reading and parsing stay outside the timing.
        std::string text;
        for (const std::string& line : log_file.lines()) text += line + "\n";
        log_file.clear();
        const std::vector<renamer::LoggedRun> runs = renamer::read_log(text);
        renamer::UndoCounts undone;
        const double undo_s = seconds_of([&] { undone = renamer::undo_logged_run(runs.back(), real, log, pace); });
        require(undone.not_taken_back == 0 && sorted_names(scratch.path()) == before,
                "the undo did not give the folder back");
        log_file.clear();
        // Divided within the repetition: if the machine drops to half speed, a floor of 2.0 s and
        // a run of 2.1 s become 4.0 and 4.2, and the ratio stays 1.05.
        plan_ratios.push_back(plan_s / floor_s);
        run_ratios.push_back(run_s / floor_s);
        undo_ratios.push_back(undo_s / run_s);
    }
    return {median(plan_ratios), median(run_ratios), median(undo_ratios)};
}

}  // namespace

int main(int argc, char** argv) {
    std::string modes = "1,3,4,2";
    std::size_t entries = 100000, mp3_files = 10000;
    int reps = 9;
    for (int i = 1; i < argc; ++i) {
        // An option needs its '=': --entries alone ends as an unknown option. Where one is given
        // twice, the last holds.
        if (const char* v = option_value(argv[i], "--modes"))
            modes = v;
        else if (const char* v = option_value(argv[i], "--entries"))
            entries = std::stoul(v);
        else if (const char* v = option_value(argv[i], "--mp3-files"))
            mp3_files = std::stoul(v);
        else if (const char* v = option_value(argv[i], "--reps"))
            reps = std::stoi(v);
        else {
            std::cerr << "command_bench: unknown option " << argv[i] << "\n";
            return 2;
        }
    }
    std::cout << "Medians of " << reps << " repetitions, each ratio of two runs made next to each other.\n\n"
              << "| Mode | Size | plan / floor | run / floor | undo / run |\n|---|---:|---:|---:|---:|\n";
    bool met = true;
    std::vector<std::string> verdicts;
    for (const ModeBench& mode : kModes) {
        if (modes.find(mode.number) == std::string::npos) continue;
        const std::size_t n = mode.mp3 ? mp3_files : entries;
        const Ratios r = measure(mode, n, reps);
        std::cout << "| " << mode.title << " | " << n << " | " << fixed(r.plan, 3) << " | " << fixed(r.run, 3) << " | "
                  << fixed(r.undo, 3) << " |\n";
        for (const auto& [what, value] :
             {std::pair{"plan / floor", r.plan}, {"run / floor", r.run}, {"undo / run", r.undo}}) {
            // Judged on the ratio as measured, not on the places printed: 1.1004 misses the limit.
            const bool ok = value <= 1.10;
            met = met && ok;
            verdicts.push_back(std::string("- ") + mode.title + ": " + what + " " + fixed(value, 3) +
                               " (limit 1.10): " + (ok ? "met" : "MISSED"));
        }
    }
    std::cout << "\nTargets:\n";
    for (const std::string& line : verdicts) std::cout << line << "\n";
    return met ? 0 : 1;
}
