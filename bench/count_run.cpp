// Counts beside the times: per entry, for each mode's run alone and for its
// floor, the instructions executed and the system calls made, and per name
// the instructions of the pure name rules; checked against their targets.
//
//   count_run [--modes=1,3,4,2] [--entries=100000] [--mp3-files=10000]
//             [--callgrind-entries=10000] [--callgrind-mp3-files=1000]
//
// System calls are counted in this process with the raw_syscalls:sys_enter
// tracepoint (as root, with tracefs mounted), read just before and after each
// run.
// Instructions are counted by Valgrind's callgrind: the program runs itself
// again under it, at the smaller sizes, and zeroes and dumps the counts around
// each run; a hardware counter, where the machine has one, is shown beside.
// bench/count_run.sh installs what this needs and runs it. Exits 1 when a
// target is missed, 2 when the counts cannot be taken.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>
#include <vector>

#include "core/names/performer_pattern.hpp"
#include "core/names/case_mapping.hpp"
#include "core/names/entry_name.hpp"
#include "command_line.hpp"
#include "data_set.hpp"
#include "event_counters.hpp"
#include "report_format.hpp"
#include "run_check.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"
#include "workload.hpp"
#include "tests/support/gui/mode_names.hpp"

using namespace bench;

namespace {

struct Options {
    std::vector<const RenameMode*> modes = modes_numbered("1,3,4,2");
    std::size_t entries = 100000, mp3_files = 10000;
    std::size_t callgrind_entries = 10000, callgrind_mp3_files = 1000;
    // A count must be divided by the size its run had, so the passes and the report ask with the
    // same flag. By default mode 3 runs over 10000 entries under callgrind and 100000 natively,
    // and each total is divided by its own number.
    std::size_t size_for(const RenameMode& mode, bool under_callgrind) const {
        if (under_callgrind) return is_id3_mode(mode) ? callgrind_mp3_files : callgrind_entries;
        return is_id3_mode(mode) ? mp3_files : entries;
    }
};

// The program started under callgrind gets the same arguments and parses them here again, which is
// how both processes agree on modes and sizes. This runs before QApplication is built, so Qt's own
// options are refused like any unknown one.
Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const auto value = [&](const char* key) { return option_value(argv[i], key); };
        if (const char* v = value("--modes")) {
            options.modes = modes_numbered(v);
        } else if (const char* v = value("--entries")) {
            options.entries = std::stoul(v);
        } else if (const char* v = value("--mp3-files")) {
            options.mp3_files = std::stoul(v);
        } else if (const char* v = value("--callgrind-entries")) {
            options.callgrind_entries = std::stoul(v);
        } else if (const char* v = value("--callgrind-mp3-files")) {
            options.callgrind_mp3_files = std::stoul(v);
        } else {
            std::cerr << "usage: count_run [--modes=1,3,4,2] [--entries=N] [--mp3-files=N]"
                         " [--callgrind-entries=N] [--callgrind-mp3-files=N]\n";
            std::exit(2);
        }
    }
    return options;
}

// These labels tie the passes to the report: they name callgrind's dumps, key both maps in
// Counted, and are what the report looks up. The prefixes keep the runs of one mode apart; two
// runs under one label would leave only one count.
std::string mode_label(const RenameMode& mode) { return std::string("mode ") + english_name(mode); }
std::string floor_label(const RenameMode& mode) { return std::string("floor ") + english_name(mode); }
std::string rule_label(const RenameMode& mode) { return std::string("rule ") + english_name(mode); }
// Compares addresses, not contents: a copy of a RenameMode would not match, so modes are handed on
// by pointer or reference.
bool is_performer_mode(const RenameMode& mode) { return &mode == &mode_named("performer_pattern"); }

// The text work a mode does per name, alone: mode 1's performer rule with the
// decoding and encoding around it, the case mapping of modes 3 and 4.
std::vector<std::string> rule_names(const RenameMode& mode, std::size_t n) {
    std::vector<std::string> names;
    for (const PlannedEntry& entry : data_for(mode, n).entries) {
        // Mode 1's rule is measured on names with the MP3 suffix alone; the other modes keep every
        // name. The list's length is also the divisor in rule_instructions, so names left out here
        // weigh on neither side.
        if (!is_performer_mode(mode) || renamer::has_mp3_suffix(entry.name)) names.push_back(entry.name);
    }
    return names;
}

// Does the rule's work and drops the results: nothing is renamed or logged.
void run_rule(const RenameMode& mode, const std::vector<std::string>& names) {
    if (is_performer_mode(mode)) {
        // One pattern for the whole list, so that building it is counted once and not for each
        // name.
        renamer::PerformerPattern pattern;
        std::string encoded;  // its storage kept from name to name, as the mode keeps it
        for (const std::string& name : names) {
            // A name for which the rule gives nothing costs its decoding and the rule, but no
            // encoding.
            if (const auto new_name = pattern.new_name(renamer::decode_name(name)))
                renamer::encode_name(*new_name, encoded);
        }
        return;
    }
    // Whatever is not lower_case counts as upper case here, so the ID3 mode must be kept out by
    // the caller, as callgrind_pass does.
    const auto target = &mode == &mode_named("lower_case") ? renamer::LetterCase::lower : renamer::LetterCase::upper;
    for (const std::string& name : names) renamer::name_in_case(name, target);
}

// Under callgrind: each run between a zeroing of the counts and a dump named
// after it.
void callgrind_pass(const Options& options, WindowHarness& window, LogFile& log) {
    // Makes the wrapper that Workload calls with the run to be counted; work done outside that
    // call stays out of the dump. The label is captured by value, because the string passed in is
    // a temporary that is gone when the wrapper is called.
    const auto counted_as = [](const std::string& label) {
        return [label](const std::function<void()>& run) {
            // Drops what the process has executed so far, such as start-up and warm-up, which
            // would otherwise be part of this dump.
            CALLGRIND_ZERO_STATS;
            run();
            // The label ends up in the dump's trigger line, where callgrind_totals finds it again.
            CALLGRIND_DUMP_STATS_AT(label.c_str());
        };
    };
    for (const RenameMode* each : options.modes) {
        const RenameMode& mode = *each;
        const std::size_t n = options.size_for(mode, true);
        Workload work(mode, n, window, log);
        work.warm_up();
        work.run_mode(counted_as(mode_label(mode)));
        work.run_floor(counted_as(floor_label(mode)));
        // No rule is counted for the ID3 mode, so its rule label never enters the totals; the
        // report has to skip it in the same way before it looks one up.
        if (is_id3_mode(mode)) continue;
        // Built before the counted call, so that gathering the names is not charged to the rule.
        const std::vector<std::string> names = rule_names(mode, n);
        run_rule(mode, names);  // warm
        counted_as(rule_label(mode))([&] { run_rule(mode, names); });
    }
}

// Filled from two processes. The labels of modes and floors are in both maps, those of the rules
// only in instructions, since native_pass does not run the rules.
struct Counted {
    std::map<std::string, EventCounts> events;     // by run label, from this process
    std::map<std::string, uint64_t> instructions;  // by run label, from callgrind
};

// In this process: the system calls, and a hardware count where there is one.
void native_pass(const Options& options, WindowHarness& window, LogFile& log, Counted& counted) {
    EventCounters counters;
    // The inner function copies the label but refers to the counters and to counted, which outlive
    // every run made here.
    const auto counted_as = [&](const std::string& label) {
        return [&, label](const std::function<void()>& run) {
            counters.start();
            run();
            counted.events[label] = counters.stop();
        };
    };
    for (const RenameMode* mode : options.modes) {
        // The same steps as in callgrind_pass but for the rules, so that both kinds of count
        // describe the same runs, only at different sizes.
        Workload work(*mode, options.size_for(*mode, false), window, log);
        work.warm_up();
        work.run_mode(counted_as(mode_label(*mode)));
        work.run_floor(counted_as(floor_label(*mode)));
    }
}

// The totals of every dump that callgrind wrote into `dir`, by their labels.
std::map<std::string, uint64_t> callgrind_totals(const std::filesystem::path& dir) {
    // The text callgrind puts before the label of a dump that the program asked for; what follows
    // it on the line is the label itself.
    const std::string trigger = "desc: Trigger: Client Request: ";
    std::map<std::string, uint64_t> totals;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(file.path());
        // Empty again for each file: the dump callgrind writes when the program ends has another
        // trigger, so it gets no label and its totals are passed over.
        std::string label;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(trigger, 0) == 0) label = line.substr(trigger.size());
            // The trigger line has to come first in the file, as it does in callgrind's format.
            // From "totals: 123456" substr(8) leaves "123456"; stoull stops at the first character
            // after the number.
            if (line.rfind("totals: ", 0) == 0 && !label.empty()) totals[label] = std::stoull(line.substr(8));
        }
    }
    return totals;
}

// This program again, under callgrind, with the same options.
std::map<std::string, uint64_t> instructions_under_callgrind(int argc, char** argv) {
    // A writable array, because mkdtemp puts the name it made in place of the X's.
    char pattern[] = "/tmp/renamer-counts-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no directory for callgrind's output");
    const std::filesystem::path dir = pattern;
    // The %p becomes the process id. The link to this program is read here, since /proc/self/exe
    // would mean another program once valgrind has taken over the child; argv[0] may be a bare
    // name or a relative path.
    std::vector<std::string> args = {"valgrind",
                                     "--tool=callgrind",
                                     "--quiet",
                                     "--dump-instr=no",
                                     "--callgrind-out-file=" + (dir / "callgrind.out.%p").string(),
                                     std::filesystem::read_symlink("/proc/self/exe").string()};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // execvp takes writable pointers closed by a null one. They point into the strings of args,
    // which must not be changed or moved from here on.
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    // Goes to stderr, so that stdout carries the report alone.
    std::cerr << "counting instructions under callgrind (a few minutes)...\n";
    const pid_t child = fork();
    // The child does nothing but become valgrind. If that fails, _exit leaves without flushing
    // output buffers copied from the parent, which could print their text twice; the 127 then
    // makes the parent throw.
    if (child == 0) {
        execvp("valgrind", arg_pointers.data());
        std::perror("valgrind");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failure inside the child arrives here too: its main returns 2 for an exception and 0 only
    // after the whole callgrind pass.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the run under callgrind failed (is valgrind installed?)");
    std::map<std::string, uint64_t> totals = callgrind_totals(dir);
    std::filesystem::remove_all(dir);
    return totals;
}

// Turns the totals into figures per entry and holds them against the limits. It keeps references,
// so options and counts must outlive it, and both passes must be done first: a label that was not
// counted makes at() throw, which main turns into exit status 2.
class Report {
public:
    Report(const Options& options, const Counted& counted) : options_(options), counted_(counted) {}

    void print_tables() const {
        std::cout << "Per entry (per MP3 file in mode 2): instructions at " << options_.callgrind_entries << " entries ("
                  << options_.callgrind_mp3_files << " MP3 files), user space, all threads, by callgrind;\n"
                  << "system calls at " << options_.entries << " entries (" << options_.mp3_files
                  << " MP3 files), by the raw_syscalls:sys_enter tracepoint. The run alone, start-up excluded.\n\n"
                  << "| Mode | Instructions: mode | floor | ratio | System calls: mode | floor | ratio |\n"
                  << "|---|---:|---:|---:|---:|---:|---:|\n";
        for (const RenameMode* each : options_.modes) {
            const RenameMode& mode = *each;
            // The instructions and the system calls come from runs of different sizes, so each is
            // brought down to one entry. Mode and floor of a pair share a size, which cancels out
            // in their ratio.
            const double mode_ir = instructions(mode_label(mode), mode), floor_ir = instructions(floor_label(mode), mode);
            const double mode_sc = syscalls(mode_label(mode), mode), floor_sc = syscalls(floor_label(mode), mode);
            std::cout << "| " << mode_title(mode) << " | " << fixed(mode_ir, 0) << " | " << fixed(floor_ir, 0) << " | "
                      << fixed(mode_ir / floor_ir, 2) << " | " << fixed(mode_sc, 2) << " | " << fixed(floor_sc, 2)
                      << " | " << fixed(mode_sc / floor_sc, 2) << " |\n";
        }
        print_hardware_counts();
        print_syscall_breakdown();
        std::cout << "\nThe text rules alone, instructions per name (the benchmark's names):\n\n"
                  << "| Rule | Instructions per name |\n|---|---:|\n";
        for (const RenameMode* mode : options_.modes) {
            if (is_id3_mode(*mode)) continue;
            std::cout << "| " << mode_title(*mode)
                      << (is_performer_mode(*mode) ? ": decode, new_name, encode" : ": name_in_case") << " | "
                      << fixed(rule_instructions(*mode), 0) << " |\n";
        }
    }

    // Prints every target with its verdict; true when all are met.
    bool print_targets() const {
        // A missed target does not stop the checks: each one prints its verdict, and a single miss
        // makes the result false.
        bool all_met = true;
        const auto check = [&](const std::string& what, double value, double limit) {
            // The small margin keeps a value equal to its limit from being missed through rounding
            // in the division or in the sums that make up some limits.
            const bool met = value <= limit + 1e-9;  // per-entry counts are quotients
            all_met = all_met && met;
            std::cout << "- " << what << ": " << fixed(value, 2) << " (limit " << fixed(limit, 2)
                      << "): " << (met ? "met" : "MISSED") << "\n";
        };
        std::cout << "\nTargets:\n";
        for (const RenameMode* each : options_.modes) {
            const RenameMode& mode = *each;
            const std::string title = mode_title(mode);
            if (is_id3_mode(mode)) {
                // The allowance moves with the floor: at 8 floor calls per file the mode may make
                // 8 + 3.5 + 0.05 = 11.55. The next two checks split that sum, so that extra status
                // calls cannot hide behind savings elsewhere: 11.52 calls with 3.5 of them status
                // calls leave 0.02, within 0.05.
                const double mode_calls = syscalls(mode_label(mode), mode);
                const double floor_calls = syscalls(floor_label(mode), mode);
                check(title + ": system calls per MP3 file", mode_calls, floor_calls + kId3StatusCalls + kReadAheadCalls);
                check(title + ": status calls per MP3 file", status_calls(mode_label(mode), mode), kId3StatusCalls);
                // What is left is the read-ahead thread's (and the run's one listing descriptor).
                check(title + ": calls per MP3 file beyond the floor's and the status calls",
                      mode_calls - floor_calls - status_calls(mode_label(mode), mode), kReadAheadCalls);
                check(title + ": instructions per MP3 file", instructions(mode_label(mode), mode), 10000);
                continue;
            }
            // A fixed limit, whatever the floor made: at 100000 entries 2.05 allows 205000 calls
            // for the whole run.
            check(title + ": system calls per entry", syscalls(mode_label(mode), mode), 2.05);
            check(title + ": instructions per entry", instructions(mode_label(mode), mode),
                  is_performer_mode(mode) ? 6000 : 5000);
        }
        // The explanation of the ID3 limits is printed only when such a mode was measured.
        if (std::any_of(options_.modes.begin(), options_.modes.end(), [](auto* m) { return is_id3_mode(*m); })) {
            std::cout
                << "  (the ID3 mode may make the floor's calls, a pread64 in place of a read; the status calls\n"
                   "   its rules require: one fstat of the opened file, to refuse what is not a regular file: 1;\n"
                   "   the image's existence test: 1; the identity check at the file's turn: 1; the check before\n"
                   "   an image moves: 0.5, half the files having one; together "
                << fixed(kId3StatusCalls, 1) << ";\n   and the read-ahead thread's start, end and hand-over, at most "
                << fixed(kReadAheadCalls, 2)
                << ";\n   nothing else: a file the listing shows as a regular file is opened at once.)\n";
        }
        return all_met;
    }

private:
    // 3.5 in all, its terms in the order of the explanation that print_targets prints; change the
    // two together. The 0.5 rests on data in which half the files have an image.
    static constexpr double kId3StatusCalls = 1 + 1 + 1 + 0.5;
    // An average for calls that belong to the run and not to a file: 500 calls at 10000 files, but
    // only 5 at 100, so a small --mp3-files makes this limit harder to meet.
    static constexpr double kReadAheadCalls = 0.05;

    // The label picks the total and the mode picks the divisor, so the two must belong together.
    double instructions(const std::string& label, const RenameMode& mode) const {
        return static_cast<double>(counted_.instructions.at(label)) / static_cast<double>(options_.size_for(mode, true));
    }
    double syscalls(const std::string& label, const RenameMode& mode) const {
        return static_cast<double>(counted_.events.at(label).all_syscalls()) /
               static_cast<double>(options_.size_for(mode, false));
    }
    // fstat, newfstatat and statx: the calls that ask after an entry.
    double status_calls(const std::string& label, const RenameMode& mode) const {
        uint64_t count = 0;
        for (const SyscallCount& call : counted_.events.at(label).syscalls) {
            const std::string name = call.name;
            // Which of these a stat call becomes depends on the C library and the architecture, so
            // all three are added up.
            if (name == "fstat" || name == "newfstatat" || name == "statx") count += call.count;
        }
        return static_cast<double>(count) / static_cast<double>(options_.size_for(mode, false));
    }
    // Divides by the names the rule was run on, not by the entries. The list is made anew, so
    // data_for has to give the same entries for the same mode and size as it did under callgrind.
    double rule_instructions(const RenameMode& mode) const {
        return static_cast<double>(counted_.instructions.at(rule_label(mode))) /
               static_cast<double>(rule_names(mode, options_.callgrind_entries).size());
    }

    void print_hardware_counts() const {
        // The first run speaks for all: whether there is a hardware counter is taken as a property
        // of the machine, and the unchecked dereferences below rely on it. At least one run must
        // have been counted.
        const EventCounts& any = counted_.events.begin()->second;
        if (!any.instructions) {
            std::cout << "\n(No hardware instruction counter on this machine: callgrind's counts alone.)\n";
            return;
        }
        std::cout << "\nHardware counter, user-space instructions per entry at " << options_.entries << " entries:\n\n"
                  << "| Mode | mode | floor | ratio |\n|---|---:|---:|---:|\n";
        for (const RenameMode* mode : options_.modes) {
            const double m = static_cast<double>(*counted_.events.at(mode_label(*mode)).instructions) /
                             static_cast<double>(options_.size_for(*mode, false));
            const double f = static_cast<double>(*counted_.events.at(floor_label(*mode)).instructions) /
                             static_cast<double>(options_.size_for(*mode, false));
            std::cout << "| " << mode_title(*mode) << " | " << fixed(m, 0) << " | " << fixed(f, 0) << " | "
                      << fixed(m / f, 2) << " |\n";
        }
    }

    // Which calls the runs are made of, per entry; calls no run makes are left out.
    void print_syscall_breakdown() const {
        // Each column has its own divisor, because the ID3 mode runs over another number of
        // entries than the rest.
        struct Column {
            std::string label;
            double entries;
        };
        std::vector<Column> columns;
        for (const RenameMode* mode : options_.modes) {
            const auto entries = static_cast<double>(options_.size_for(*mode, false));
            columns.push_back({mode_label(*mode), entries});
            columns.push_back({floor_label(*mode), entries});
        }
        // The first run's list supplies the names for every column, so the same index must mean
        // the same call in each run. The element at 0 gets no row.
        const std::vector<SyscallCount>& names = counted_.events.at(columns.front().label).syscalls;
        std::cout << "\nSystem calls per entry by call:\n\n| Call |";
        for (const Column& column : columns) std::cout << " " << column.label << " |";
        std::cout << "\n|---|";
        for (std::size_t i = 0; i < columns.size(); ++i) std::cout << "---:|";
        std::cout << "\n";
        for (std::size_t call = 1; call < names.size(); ++call) {
            bool any = false;
            // One call in one run is enough for a row, which may then show only zeros: 30 calls
            // over 100000 entries are 0.0003, below the three places printed.
            for (const Column& column : columns) any = any || counted_.events.at(column.label).syscalls[call].count > 0;
            if (!any) continue;
            std::cout << "| " << names[call].name << " |";
            for (const Column& column : columns) {
                const auto count = static_cast<double>(counted_.events.at(column.label).syscalls[call].count);
                std::cout << " " << fixed(count / column.entries, 3) << " |";
            }
            std::cout << "\n";
        }
    }

    const Options& options_;
    const Counted& counted_;
};

}  // namespace

// Plays two parts, told apart by RUNNING_ON_VALGRIND. Started normally, it counts system calls,
// starts itself under callgrind, then reports; under callgrind it makes the counted runs and ends
// without a report.
int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    // Has to come before QApplication, which picks its platform as it is built.
    use_offscreen_platform_unless_set();
    const bool under_callgrind = RUNNING_ON_VALGRIND;
    QApplication application(argc, argv);
    try {
        Counted counted;
        {
            // The process id gives the program and its run under callgrind log files of their own.
            // Log and window last only for this block, so they are destroyed before the second
            // process starts.
            LogFile log(tmpfs_root() + "/renamer-counts-" + std::to_string(getpid()) + ".log");
            WindowHarness window(log.fd());
            if (under_callgrind) {
                callgrind_pass(options, window, log);
                return 0;
            }
            // Comes before callgrind, so that a failure to count system calls shows at once and
            // not after minutes of waiting.
            native_pass(options, window, log, counted);
        }
        counted.instructions = instructions_under_callgrind(argc, argv);
        const Report report(options, counted);
        report.print_tables();
        // Status 1 means that the counts were taken and a target was missed; whatever kept them
        // from being taken arrives as an exception and gives 2.
        return report.print_targets() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "count_run: " << e.what() << "\n";
        return 2;
    }
}
