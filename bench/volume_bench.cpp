// The case modes on real exFAT and FAT volumes mounted through FUSE, as music
// on SD cards and USB sticks is, against a floor of plain renames: these
// drivers refuse RENAME_NOREPLACE and hard links, and a name that differs
// only in letter case is the same entry as the old one.
//
//   volume_bench [--volumes=exfat,fat] [--modes=3,4] [--sizes=2000,8000]
//                [--fat-sizes=100,200] [--reps=5] [--verbose]
//
// As root only, with exfatprogs, exfat-fuse, dosfstools, fusefat and util-linux
// installed; otherwise it says why it is skipped and exits 0. Each volume is
// an image made in a fresh directory on tmpfs and mounted there; the entries
// are created in a folder of their own, as the FAT root directory is small.
// Per volume, mode and size: one counted pair (the mode through the window,
// then the floor) with the system calls of each, then `reps` timed pairs,
// which of the two goes first alternating; every run is checked and the
// entries renamed back between runs, outside the time. After the table, the
// targets; exits 1 when one is missed.
//
// fusefat stores ASCII names only, so FAT gets the same data with the Polish
// letters' base letters; and its time per rename grows with the folder, and
// faster still per entry added (hours to make 2,000 entries), which is why
// FAT has sizes of its own.
#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "command_line.hpp"
#include "data_set.hpp"
#include "event_counters.hpp"
#include "floor_run.hpp"
#include "report_format.hpp"
#include "run_check.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"
#include "tests/support/gui/mode_names.hpp"

extern char** environ;

using namespace bench;

namespace {

namespace fs = std::filesystem;

// Set by SIGINT and SIGTERM: the run stops at the next check (after each
// entry made, after each run) and the volumes are unmounted on the way out.
// A second signal ends the program at once, leaving them mounted.
volatile std::sig_atomic_t g_stop = 0;

void on_stop_signal(int number) {
    g_stop = 1;
    std::signal(number, SIG_DFL);
    constexpr char kNote[] = "volume_bench: stopping after this step; a second signal ends it now, mounted\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

void stop_if_asked() {
    if (g_stop) throw std::runtime_error("stopped by a signal");
}

// ---- Tools -----------------------------------------------------------------

// The tool's path on PATH or in the system directories root's PATH may lack.
std::optional<std::string> find_tool(const std::string& name) {
    std::string dirs = getenv("PATH") ? getenv("PATH") : "";
    dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty()) continue;
        const std::string path = dir + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

std::string tool(const std::string& name) {
    const auto path = find_tool(name);
    require(path.has_value(), "no " + name + " found");
    return *path;
}

// Runs argv[0] with its output in `output_path` (stdout and stderr both);
// returns its exit status, -1 when it did not exit normally.
int run_tool(const std::vector<std::string>& argv, const std::string& output_path) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool and throws with its output when it fails; returns its output.
std::string run_or_throw(const std::vector<std::string>& argv, const std::string& output_path) {
    const int status = run_tool(argv, output_path);
    const std::string output = file_text(output_path);
    if (status != 0) {
        std::string command;
        for (const std::string& arg : argv) command += (command.empty() ? "" : " ") + arg;
        throw std::runtime_error(command + " failed (status " + std::to_string(status) + "): " + output);
    }
    return output;
}

// ---- Volumes ---------------------------------------------------------------

enum class VolumeKind { exfat, fat };

const char* name_of(VolumeKind kind) { return kind == VolumeKind::exfat ? "exfat" : "fat"; }

std::vector<std::string> tools_for(VolumeKind kind) {
    if (kind == VolumeKind::exfat) return {"mkfs.exfat", "losetup", "mount.exfat-fuse", "umount"};
    return {"mkfs.vfat", "fusefat", "umount"};
}

constexpr off_t kImageSize = 256LL * 1024 * 1024;

// Each step of a volume is its own owner, so that whatever step fails, the
// steps before it are undone in reverse order.
class LoopDevice {
public:
    LoopDevice(const std::string& image, const std::string& output) : output_(output) {
        std::string device = run_or_throw({tool("losetup"), "-f", "--show", image}, output);
        device.erase(device.find_last_not_of(" \n") + 1);
        require(device.rfind("/dev/loop", 0) == 0, "losetup gave no loop device: " + device);
        device_ = device;
    }
    ~LoopDevice() {
        // The FUSE daemon may close the device just after the unmount returned.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (run_tool({tool("losetup"), "-d", device_}, output_) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::cerr << "volume_bench: could not detach " << device_ << ": " << file_text(output_) << "\n";
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    const std::string& device() const { return device_; }

private:
    std::string output_, device_;
};

dev_t device_of(const std::string& path) {
    struct stat info;
    require(stat(path.c_str(), &info) == 0, "cannot stat " + path);
    return info.st_dev;
}

class Mount {
public:
    // Runs the mount command and waits until `point` is a file system of its own.
    Mount(const std::vector<std::string>& command, const std::string& point, const std::string& output)
        : point_(point), output_(output) {
        const dev_t parent = device_of(fs::path(point).parent_path().string());
        run_or_throw(command, output);
        for (int attempt = 0; device_of(point) == parent; ++attempt) {
            if (attempt == 100) {
                unmount();  // it may still come up
                throw std::runtime_error("the volume did not appear at " + point);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Mount() { unmount(); }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

private:
    void unmount() const {
        if (run_tool({tool("umount"), point_}, output_) == 0) return;
        for (const char* fusermount : {"fusermount", "fusermount3"}) {
            const auto path = find_tool(fusermount);
            if (path && run_tool({*path, "-u", point_}, output_) == 0) return;
        }
        // Busy for a moment after the last run: detach it lazily.
        if (run_tool({tool("umount"), "-l", point_}, output_) != 0)
            std::cerr << "volume_bench: could not unmount " << point_ << ": " << file_text(output_) << "\n";
    }
    std::string point_, output_;
};

class Volume {
public:
    explicit Volume(VolumeKind kind) : kind_(kind), dir_("volume") {
        const std::string image = dir_.path() + "/volume.img";
        const std::string point = dir_.path() + "/mnt";
        const std::string output = dir_.path() + "/tool-output.txt";
        require(mkdir(point.c_str(), 0755) == 0, "cannot create " + point);
        if (kind == VolumeKind::exfat) {
            const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            require(fd >= 0 && ftruncate(fd, kImageSize) == 0, "cannot make the image " + image);
            close(fd);
            run_or_throw({tool("mkfs.exfat"), image}, output);
            // As root, exfat-fuse wants a block device.
            loop_.emplace(image, output);
            mount_.emplace(std::vector<std::string>{tool("mount.exfat-fuse"), loop_->device(), point}, point, output);
        } else {
            run_or_throw({tool("mkfs.vfat"), "-F", "32", "-C", image, std::to_string(kImageSize / 1024)}, output);
            mount_.emplace(std::vector<std::string>{tool("fusefat"), "-o", "rw+", image, point}, point, output);
        }
        point_ = point;
    }
    VolumeKind kind() const { return kind_; }
    const std::string& point() const { return point_; }

private:
    VolumeKind kind_;
    ScratchDir dir_;
    std::optional<LoopDevice> loop_;
    std::optional<Mount> mount_;  // after the loop device: unmounted first
    std::string point_;
};

// ---- Tracefs for the counts --------------------------------------------------

// Mounts tracefs where the system call tracepoint is missing, and unmounts
// what it mounted.
class TracefsMount {
public:
    TracefsMount() {
        if (access("/sys/kernel/tracing/events/raw_syscalls/sys_enter/id", R_OK) == 0) return;
        if (access("/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id", R_OK) == 0) return;
        mounted_ = mount("nodev", "/sys/kernel/tracing", "tracefs", 0, nullptr) == 0;
    }
    ~TracefsMount() {
        if (mounted_ && umount("/sys/kernel/tracing") != 0)
            std::cerr << "volume_bench: cannot unmount /sys/kernel/tracing: " << std::strerror(errno) << "\n";
    }
    TracefsMount(const TracefsMount&) = delete;
    TracefsMount& operator=(const TracefsMount&) = delete;

private:
    bool mounted_ = false;
};

// ---- One mode at one size on one volume ------------------------------------

DataSet data_on(VolumeKind kind, const RenameMode& mode, std::size_t n) {
    if (kind == VolumeKind::exfat) return data_for(mode, n);
    return &mode == &mode_named("lower_case") ? ascii_lower_case_names(n) : ascii_upper_case_names(n);
}

struct Counted {
    std::optional<EventCounts> mode, floor;
};

class VolumeWorkload {
public:
    VolumeWorkload(const Volume& volume, const RenameMode& mode, std::size_t n, WindowHarness& window, LogFile& log)
        : set_(data_on(volume.kind(), mode, n)),
          dir_(volume.point() + "/" + english_name(mode) + "-" + std::to_string(n)), window_(window), log_(log) {
        require(mkdir(dir_.c_str(), 0755) == 0, "cannot create " + dir_ + ": " + std::strerror(errno));
        // One by one, so that a signal can stop a slow volume between two.
        for (const PlannedEntry& entry : set_.entries) {
            require(entry.kind == Kind::empty_file, "the case modes' data holds empty files only");
            const std::string path = dir_ + "/" + entry.name;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            require(fd >= 0, "cannot create " + path + ": " + std::strerror(errno));
            close(fd);
            stop_if_asked();
        }
        require(sorted_names(dir_) == names_before(set_), "the volume holds other names than were created in " + dir_);
        floor_ = std::make_unique<FloorRun>(dir_, set_, RenameCall::plain);
        check_ = std::make_unique<RunCheck>(dir_, set_);
    }

    double run_mode(EventCounters* counters, Counted& counted) {
        const double seconds = timed(counters, counted.mode, [&] { window_.run(*set_.mode, dir_); });
        temporary_lines_ += check_->after_mode(log_, window_.dialogs, true);
        reset();
        return seconds;
    }

    double run_floor(EventCounters* counters, Counted& counted) {
        const double seconds = timed(counters, counted.floor, [&] { floor_->run(log_.fd()); });
        check_->after_floor(log_);
        reset();
        return seconds;
    }

    std::size_t temporary_lines() const { return temporary_lines_; }

private:
    static double timed(EventCounters* counters, std::optional<EventCounts>& counts, const std::function<void()>& run) {
        if (counters) counters->start();
        const auto start = std::chrono::steady_clock::now();
        run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (counters) counts = counters->stop();
        return seconds;
    }

    // These volumes refuse RENAME_NOREPLACE.
    void reset() {
        restore(dir_, set_, RenameCall::plain);
        require(sorted_names(dir_) == names_before(set_), "the entries were not put back in " + dir_);
        log_.clear();
        window_.dialogs.last_text.clear();
        stop_if_asked();
    }

    DataSet set_;
    std::string dir_;
    WindowHarness& window_;
    LogFile& log_;
    std::unique_ptr<FloorRun> floor_;
    std::unique_ptr<RunCheck> check_;  // holds references to dir_ and set_
    std::size_t temporary_lines_ = 0;  // over all mode runs
};

// ---- Options, table and targets ---------------------------------------------

struct Options {
    std::vector<VolumeKind> volumes{VolumeKind::exfat, VolumeKind::fat};
    std::vector<const RenameMode*> modes = modes_numbered("3,4");
    std::vector<std::size_t> sizes{2000, 8000};
    // fusefat's own time per entry grows with the folder, so that it takes
    // hours to make a folder of 2,000: FAT is measured at what it can hold.
    std::vector<std::size_t> fat_sizes{100, 200};
    const std::vector<std::size_t>& sizes_on(VolumeKind kind) const {
        return kind == VolumeKind::fat ? fat_sizes : sizes;
    }
    int reps = 5;
    bool verbose = false;
};

[[noreturn]] void usage() {
    std::cerr << "usage: volume_bench [--volumes=exfat,fat] [--modes=3,4] [--sizes=2000,8000] [--fat-sizes=100,200]"
                 " [--reps=N (at least 1)]"
                 " [--verbose (every pair)]\n";
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* key) { return option_value(argv[i], key); };
        if (const char* v = value("--volumes")) {
            options.volumes.clear();
            std::stringstream in(v);
            for (std::string item; std::getline(in, item, ',');) {
                if (item == "exfat") {
                    options.volumes.push_back(VolumeKind::exfat);
                } else if (item == "fat") {
                    options.volumes.push_back(VolumeKind::fat);
                } else {
                    usage();
                }
            }
        } else if (const char* v = value("--modes")) {
            options.modes = modes_numbered(v);
            for (const RenameMode* mode : options.modes) {
                if (!is_case_mode(*mode)) {
                    std::cerr << "volume_bench: only the case modes (3, 4) are measured on volumes\n";
                    std::exit(2);
                }
            }
        } else if (const char* v = value("--sizes")) {
            options.sizes = parse_list(v);
            std::sort(options.sizes.begin(), options.sizes.end());
        } else if (const char* v = value("--fat-sizes")) {
            options.fat_sizes = parse_list(v);
            std::sort(options.fat_sizes.begin(), options.fat_sizes.end());
        } else if (const char* v = value("--reps")) {
            options.reps = std::max(1, std::atoi(v));
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            usage();
        }
    }
    if (options.volumes.empty() || options.modes.empty() || options.sizes.empty() || options.fat_sizes.empty()) usage();
    return options;
}

// Why the benchmark cannot run here, if it cannot.
std::optional<std::string> reason_to_skip(const Options& options) {
    if (geteuid() != 0) return std::string("it needs root (loop devices and mounts)");
    for (const VolumeKind kind : options.volumes) {
        for (const std::string& name : tools_for(kind)) {
            if (!find_tool(name)) return "no " + name + " for " + name_of(kind);
        }
        if (!find_tool("fusermount") && !find_tool("fusermount3")) return std::string("no fusermount or fusermount3");
    }
    return std::nullopt;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Row {
    VolumeKind volume;
    const RenameMode* mode;
    std::size_t n;
    double mode_ms, floor_ms, ratio, ratio_min, ratio_max;
    Counted counted;
    std::size_t temporary_lines;
};

std::string per_entry(const std::optional<EventCounts>& counts, std::size_t n) {
    return counts ? fixed(static_cast<double>(counts->all_syscalls()) / static_cast<double>(n), 2) : "n/a";
}

// The named calls a run made, per entry, those above zero.
std::string calls_per_entry(const EventCounts& counts, std::size_t n) {
    std::string text;
    for (std::size_t i = 1; i < counts.syscalls.size(); ++i) {
        if (counts.syscalls[i].count == 0) continue;
        text += std::string(text.empty() ? "" : ", ") + counts.syscalls[i].name + " " +
                fixed(static_cast<double>(counts.syscalls[i].count) / static_cast<double>(n), 2);
    }
    return text;
}

void print_table(const std::vector<Row>& rows) {
    std::cout << "\n| volume | mode | entries | mode ms | floor ms | ratio (min-max) | syscalls/entry mode | "
                 "syscalls/entry floor | temporary-name lines/run |\n"
              << "|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Row& row : rows) {
        std::cout << "| " << name_of(row.volume) << " | " << mode_title(*row.mode) << " | " << row.n << " | "
                  << fixed(row.mode_ms, 1) << " | " << fixed(row.floor_ms, 1) << " | " << fixed(row.ratio, 2) << " ("
                  << fixed(row.ratio_min, 2) << "-" << fixed(row.ratio_max, 2) << ") | "
                  << per_entry(row.counted.mode, row.n) << " | " << per_entry(row.counted.floor, row.n) << " | "
                  << row.temporary_lines << " |\n";
    }
    for (const Row& row : rows) {
        if (!row.counted.mode || !row.counted.floor) continue;
        std::cout << "\n"
                  << name_of(row.volume) << " " << mode_title(*row.mode) << " " << row.n << ", calls per entry"
                  << "\n  mode:  " << calls_per_entry(*row.counted.mode, row.n)
                  << "\n  floor: " << calls_per_entry(*row.counted.floor, row.n) << "\n";
    }
}

constexpr double kRatioLimit = 1.5;
constexpr double kGrowthLimit = 0.1;

// Per volume and mode: the ratio at every size, and the ratio at the largest
// size against the smallest's; with one size there is no growth to check.
bool print_targets(const std::vector<Row>& rows, const Options& options) {
    bool all_met = true;
    const auto verdict = [&](bool met) {
        all_met = all_met && met;
        return met ? "met" : "MISSED";
    };
    std::cout << "\nTargets (medians of " << options.reps << (options.reps == 1 ? " pair" : " pairs") << "):\n";
    for (const VolumeKind volume : options.volumes) {
        for (const RenameMode* mode : options.modes) {
            std::vector<const Row*> mine;
            for (const Row& row : rows) {
                if (row.volume == volume && row.mode == mode) mine.push_back(&row);
            }
            std::cout << "- " << name_of(volume) << " " << mode_title(*mode) << ":";
            for (const Row* row : mine) {
                std::cout << " ratio " << fixed(row->ratio, 2) << " at " << row->n << " (limit "
                          << fixed(kRatioLimit, 2) << "): " << verdict(row->ratio <= kRatioLimit) << ";";
            }
            if (mine.size() < 2) {
                std::cout << " growth: not checked, one size only\n";
                continue;
            }
            const Row& small = *mine.front();
            const Row& large = *mine.back();
            const double growth = large.ratio - small.ratio;
            std::cout << " ratio at " << large.n << " vs " << small.n << ": " << (growth >= 0 ? "+" : "")
                      << fixed(growth, 2) << " (limit +" << fixed(kGrowthLimit, 2)
                      << "): " << verdict(large.ratio <= small.ratio + kGrowthLimit) << "\n";
        }
    }
    return all_met;
}

// ---- The runs ---------------------------------------------------------------

std::unique_ptr<EventCounters> counters_or_note() {
    try {
        return std::make_unique<EventCounters>();
    } catch (const std::exception& e) {
        std::cout << "System call counts unavailable (" << e.what() << "); times only.\n";
        return nullptr;
    }
}

Row measure(const Volume& volume, const RenameMode& mode, std::size_t n, const Options& options, WindowHarness& window,
            LogFile& log, bool counts_wanted) {
    const auto made = std::chrono::steady_clock::now();
    VolumeWorkload work(volume, mode, n, window, log);
    if (options.verbose) {
        std::cout << name_of(volume.kind()) << " " << mode_title(mode) << " " << n << ": entries created in "
                  << fixed(std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(), 1) << " s\n";
    }
    Row row{volume.kind(), &mode, n, 0, 0, 0, 0, 0, {}, 0};
    // The counted pair, first: it also warms the caches for the timed ones.
    // The counters are open for it alone, so that they cost the timed runs nothing.
    {
        std::unique_ptr<EventCounters> counters = counts_wanted ? counters_or_note() : nullptr;
        Counted ignored;
        work.run_mode(counters.get(), counters ? row.counted : ignored);
        work.run_floor(counters.get(), counters ? row.counted : ignored);
    }
    std::vector<double> mode_s, floor_s, ratios;
    Counted uncounted;
    for (int rep = 0; rep < options.reps; ++rep) {
        double m = 0, f = 0;
        if (rep % 2 == 1) {
            f = work.run_floor(nullptr, uncounted);
            m = work.run_mode(nullptr, uncounted);
        } else {
            m = work.run_mode(nullptr, uncounted);
            f = work.run_floor(nullptr, uncounted);
        }
        mode_s.push_back(m);
        floor_s.push_back(f);
        ratios.push_back(m / f);
        if (options.verbose) {
            std::cout << "  pair " << rep + 1 << (rep % 2 == 1 ? " (floor first)" : " (mode first)") << ": mode "
                      << fixed(m * 1e3, 1) << " ms, floor " << fixed(f * 1e3, 1) << " ms, ratio " << fixed(m / f, 2)
                      << "\n";
        }
    }
    row.mode_ms = median(mode_s) * 1e3;
    row.floor_ms = median(floor_s) * 1e3;
    row.ratio = median(ratios);
    row.ratio_min = *std::min_element(ratios.begin(), ratios.end());
    row.ratio_max = *std::max_element(ratios.begin(), ratios.end());
    row.temporary_lines = work.temporary_lines() / static_cast<std::size_t>(options.reps + 1);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    if (const auto reason = reason_to_skip(options)) {
        std::cout << "volume_bench: the volume benchmark is skipped: " << *reason << "\n";
        return 0;
    }
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    const auto started = std::chrono::steady_clock::now();
    try {
        TracefsMount tracefs;
        LogFile log(tmpfs_root() + "/renamer-volume-bench-" + std::to_string(getpid()) + ".log");
        WindowHarness window(log.fd());
        std::vector<Row> rows;
        bool counts_wanted = true;
        for (const VolumeKind kind : options.volumes) {
            Volume volume(kind);
            std::cout << name_of(kind) << " volume mounted at " << volume.point() << "\n" << std::flush;
            for (const RenameMode* mode : options.modes) {
                for (const std::size_t n : options.sizes_on(kind)) {
                    rows.push_back(measure(volume, *mode, n, options, window, log, counts_wanted));
                    counts_wanted = rows.back().counted.mode.has_value();
                    const Row& row = rows.back();
                    std::cout << name_of(kind) << " " << mode_title(*mode) << " " << n << ": ratio "
                              << fixed(row.ratio, 2) << "\n"
                              << std::flush;
                }
            }
        }
        print_table(rows);
        const bool met = print_targets(rows, options);
        std::cout << "\nWhole run: "
                  << fixed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0)
                  << " s\n";
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "volume_bench: " << e.what() << "\n";
        return 2;
    }
}
