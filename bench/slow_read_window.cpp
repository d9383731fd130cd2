// How long the window goes without answering during an ID3-mode run on a
// volume whose reads are slow and whose change times cannot tell a rewrite
// (FAT, exFAT, FUSE and network volumes), where each file is read at its
// turn. Target: within 0.25 s, whatever a read takes.
//
//   slow_read_window [--files=5] [--read-delay-ms=600]
//
// The volume is the program's own over a scratch folder, with every open for
// reading delayed. A timer on the window's thread, due every 5 ms, measures
// the longest stretch between two of its turns during the run. Exits
// non-zero when the target is missed or the run renamed other than every file.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "command_line.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/volume.hpp"
#include "tests/support/file_writes.hpp"
#include "tests/support/forwarding_volume.hpp"
#include "mp3_bytes.hpp"
#include "scratch_dir.hpp"
#include "window_harness.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The program's volume, every open for reading made `delay` later.
class SlowReadVolume final : public ForwardingVolume {
public:
    SlowReadVolume(const std::string& path, std::chrono::milliseconds delay)
        : ForwardingVolume(renamer::open_descriptor_volume(path)), delay_(delay) {}

    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override {
        std::this_thread::sleep_for(delay_);
        return ForwardingVolume::open_for_reading(name, listed, opened, info);
    }
    bool change_times_tell_rewrites() override { return false; }

private:
    std::chrono::milliseconds delay_;
};


}  // namespace

int main(int argc, char* argv[]) {
    std::size_t files = 5;
    long delay_ms = 600;
    for (int i = 1; i < argc; ++i) {
        if (const char* v = bench::option_value(argv[i], "--files")) {
            files = std::stoul(v);
        } else if (const char* v = bench::option_value(argv[i], "--read-delay-ms")) {
            delay_ms = std::stol(v);
        } else {
            std::fprintf(stderr, "usage: %s [--files=5] [--read-delay-ms=600]\n", argv[0]);
            return 2;
        }
    }
    bench::use_offscreen_platform_unless_set();
    QApplication application(argc, argv);
    const bench::ScratchDir dir("slow_read_window");
    for (std::size_t i = 0; i < files; ++i)
        write_new_file(dir.path() + "/plik" + std::to_string(i) + ".mp3",
                       bench::mp3_file("Zespół", "Tytuł " + std::to_string(i)));

    const int log = open("/dev/null", O_WRONLY | O_CLOEXEC);
    renamer::ConsoleLog console(log);
    bench::AnsweringDialogs dialogs;
    QWidget window;
    const std::chrono::milliseconds delay(delay_ms);
    FileRenamerApp app(window, dialogs, console,
                       [delay](const std::string& path) { return std::make_unique<SlowReadVolume>(path, delay); });
    window.show();

    Clock::time_point last{};
    Clock::duration longest{};
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (last != Clock::time_point{}) longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    const Clock::time_point start = Clock::now();
    app.zmien_na_wzorzec_z_tagow(QString::fromStdString(dir.path()));
    const double run_s = std::chrono::duration<double>(Clock::now() - start).count();
    ticks.stop();
    close(log);

    const double longest_s = std::chrono::duration<double>(longest).count();
    const QString expected = QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(files);
    const bool renamed_all = dialogs.last_text == expected;
    const bool met = longest_s <= 0.25;
    std::printf("ID3 mode, %zu files, each read %ld ms late: run %.2f s, the window answered within %.3f s "
                "(target 0.25 s): %s%s\n",
                files, delay_ms, run_s, longest_s, met ? "met" : "MISSED",
                renamed_all ? "" : "; the run did not rename every file");
    return met && renamed_all ? 0 : 1;
}
