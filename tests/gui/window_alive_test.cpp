// A long run keeps the window drawn and answering the window system, while
// the input made during it is not taken inside the run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <qpa/qwindowsysteminterface.h>

#include "app/dialogs.hpp"
#include "core/fs/directory.hpp"
#include "core/fs/volume.hpp"
#include "forwarding_volume.hpp"
#include "mp3_files.hpp"
#include "run_fixture.hpp"

namespace {

// Counts a widget's paint events for which `counts` holds.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<bool()> counts) : counts_(std::move(counts)) {}
    int paints = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && counts_()) ++paints;
        return false;
    }

private:
    std::function<bool()> counts_;
};

const QString kInProgress = QStringLiteral("Status: Trwa zmiana na małe litery...");
constexpr int kEntries = 30;

std::string upper_name(int i) { return "PLIK_" + std::to_string(100 + i) + ".TXT"; }
std::string lower_name(int i) { return "plik_" + std::to_string(100 + i) + ".txt"; }

}  // namespace

// Every rename takes 20 ms, so a run of 30 entries lasts well beyond the
// window's 100 ms between event rounds, whatever the machine.
class SlowRun : public RunFixture {
protected:
    SlowRun() {
        for (int i = 0; i < kEntries; ++i) dir.add_file(upper_name(i));
        rename_faults.delay = std::chrono::milliseconds(20);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QLabel* status_label() const { return window->findChild<QLabel*>(QStringLiteral("status_label")); }

    QPushButton* start_button() const {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Rozpocznij zmianę nazw")) return button;
        return nullptr;
    }

    bool renaming_under_way() const { return status_text(*window) == kInProgress && !entry_lines().empty(); }

    // A click on the start button as the window system reports it: queued,
    // to be delivered when the window next takes input.
    void click_start_through_window_system() const {
        QPushButton* button = start_button();
        const QPointF local = button->mapTo(window.get(), button->rect().center());
        const QPointF global = button->mapToGlobal(button->rect().center());
        QWindow* handle = window->windowHandle();
        using Async = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Async>(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
    }
};

TEST_F(SlowRun, RepaintsDuringTheRunAndAClickMadeInItStartsNothing) {
    int start_clicks = 0;
    QObject::connect(start_button(), &QPushButton::clicked, start_button(), [&] { ++start_clicks; });
    bool acted_mid_run = false;
    PaintCounter mid_run_paints([&] { return acted_mid_run && renaming_under_way(); });
    status_label()->installEventFilter(&mid_run_paints);
    // Fires only when the run lets the window handle events after its first
    // rename; then asks for a repaint and clicks start once more.
    QTimer during_run;
    during_run.setInterval(5);
    QObject::connect(&during_run, &QTimer::timeout, [&] {
        if (acted_mid_run || !renaming_under_way()) return;
        acted_mid_run = true;
        status_label()->update();
        click_start_through_window_system();
    });
    during_run.start();

    run_mode("male_litery");
    during_run.stop();
    status_label()->removeEventFilter(&mid_run_paints);

    ASSERT_TRUE(acted_mid_run) << "the window handled no events while the entries were renamed";
    EXPECT_GT(mid_run_paints.paints, 0);
    // The run went to its end undisturbed: one opening line, every entry.
    std::vector<std::string> first_run;
    for (int i = 0; i < kEntries; ++i) first_run.push_back("Zmieniono: " + upper_name(i) + " -> " + lower_name(i));
    std::sort(first_run.begin(), first_run.end());
    std::vector<std::string> lines = entry_lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, first_run);
    EXPECT_EQ(log.lines().front().rfind("Rozpoczynam zmianę wszystkich nazw na małe litery", 0), 0u);
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Zakończono zmianę nazw. Zmieniono 30 plików."));

    // The waiting click was taken at the run's end, before its box (which
    // would have blocked it): it reached the button and started nothing.
    rename_faults.delay = {};
    QApplication::processEvents();
    EXPECT_EQ(start_clicks, 2) << "the run's own press and the click made in it";
    EXPECT_EQ(log.lines().size(), 2u + kEntries) << join_lines(log.lines());
}

namespace {

// A press of a button that reaches it while a run works: through the
// button's accessibility action, as a screen reader makes it, or as a call
// queued for the event loop. Neither is user input, so the run's event
// rounds deliver both.
struct PressInRun {
    const char* name;
    void (*press)(QAbstractButton& button);
};

void press_through_accessibility(QAbstractButton& button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void press_by_queued_click(QAbstractButton& button) {
    QMetaObject::invokeMethod(&button, &QAbstractButton::click, Qt::QueuedConnection);
}

const PressInRun kPressesInRun[] = {
    {"accessibility_action", &press_through_accessibility},
    {"queued_click", &press_by_queued_click},
};

void PrintTo(const PressInRun& press, std::ostream* out) { *out << press.name; }

}  // namespace

class PressesDuringARun : public SlowRun, public ::testing::WithParamInterface<PressInRun> {
protected:
    QAbstractButton* button(const QString& text) const {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
};

// Mid-run: another directory offered to the chooser, the other case option
// picked, then both buttons pressed. The run goes on as it began, alone; the
// option picked stands for the next run.
TEST_P(PressesDuringARun, NeitherStartANewRunNorChooseAnotherDirectory) {
    TempDir other;
    other.add_file("INNY.TXT");
    QAbstractButton* choose = button(QStringLiteral("Wybierz katalog"));
    QAbstractButton* start = button(QStringLiteral("Rozpocznij zmianę nazw"));
    QAbstractButton* upper = button(QStringLiteral("Zmień wszystkie nazwy na wielkie litery"));
    ASSERT_TRUE(choose && start && upper);
    bool in_run = false;
    int clicks_mid_run = 0;
    for (QAbstractButton* b : {choose, start, upper})
        QObject::connect(b, &QAbstractButton::clicked, b, [&] { clicks_mid_run += in_run; });

    bool pressed = false;
    QTimer during_run;
    during_run.setInterval(5);
    QObject::connect(&during_run, &QTimer::timeout, [&] {
        if (pressed || !renaming_under_way()) return;
        pressed = true;
        dialogs.directory_answers.push_back(QString::fromStdString(other.path()));
        GetParam().press(*upper);
        GetParam().press(*choose);
        GetParam().press(*start);
    });
    during_run.start();
    choose_directory(dir.path());
    pick_option("male_litery");
    in_run = true;
    press_start();
    in_run = false;
    during_run.stop();
    QApplication::processEvents();

    // The run's own press of start, counted when its handler returns, and the three made in it.
    ASSERT_EQ(clicks_mid_run, 1 + 3) << "the presses did not all arrive while the entries were renamed";
    std::vector<std::string> expected;
    for (int i = 0; i < kEntries; ++i) expected.push_back("Zmieniono: " + upper_name(i) + " -> " + lower_name(i));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u + kEntries) << join_lines(lines);
    lines.erase(lines.begin(), lines.begin() + 2);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(dialogs.shown.size(), 2u);  // the chooser of the run's own choice, and the completion box
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Zakończono zmianę nazw. Zmieniono 30 plików."));
    EXPECT_EQ(selected_path(*window), QString::fromStdString(dir.path()));
    EXPECT_EQ(other.names(), std::vector<std::string>{"INNY.TXT"});
    EXPECT_EQ(selected_option(*window), QStringLiteral("wielkie_litery"));
}

INSTANTIATE_TEST_SUITE_P(, PressesDuringARun, ::testing::ValuesIn(kPressesInRun),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's own operations called while a run works (from a handler the
// run's event rounds deliver): neither starts a run inside this one nor
// opens the chooser, and the run goes to its end as it began.
TEST_F(SlowRun, ItsOperationsCalledDuringARunDoNothing) {
    TempDir other;
    other.add_file("INNY.TXT");
    bool called = false;
    QTimer during_run;
    during_run.setInterval(5);
    QObject::connect(&during_run, &QTimer::timeout, [&] {
        if (called || !renaming_under_way()) return;
        called = true;
        dialogs.directory_answers.push_back(QString::fromStdString(other.path()));
        app->select_directory();
        app->start_renaming();
    });
    during_run.start();
    run_mode("male_litery");
    during_run.stop();

    ASSERT_TRUE(called);
    EXPECT_EQ(log.lines().size(), 2u + kEntries) << join_lines(log.lines());
    ASSERT_EQ(dialogs.shown.size(), 2u);  // the chooser of the run's own choice, and the completion box
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Zakończono zmianę nazw. Zmieniono 30 plików."));
    EXPECT_EQ(selected_path(*window), QString::fromStdString(dir.path()));
    EXPECT_EQ(other.names(), std::vector<std::string>{"INNY.TXT"});
}

namespace {

// A press made while the run works, whose click reaches the start button
// only after the run: an accessibility action made as the run ends (its
// click follows 100 ms later), or a mouse button pressed during the run and
// released after it.
struct PressAnsweredAfterRun {
    const char* name;
    bool (*made_at)(int entries_logged);  // whether to press at this point of the run
    void (*press)(QAbstractButton& button, QWindow& window);
    void (*after_run)(QAbstractButton& button, QWindow& window);
};

void mouse_event_on(QAbstractButton& button, QWindow& window, QEvent::Type type) {
    const QPointF local = button.mapTo(button.window(), button.rect().center());
    const QPointF global = button.mapToGlobal(button.rect().center());
    const Qt::MouseButtons down = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(&window, local, global, down,
                                                                                           Qt::LeftButton, type);
}

const PressAnsweredAfterRun kPressesAnsweredAfterRun[] = {
    {"accessibility_action_as_the_run_ends", [](int logged) { return logged == kEntries; },
     [](QAbstractButton& b, QWindow&) { press_through_accessibility(b); }, [](QAbstractButton&, QWindow&) {}},
    {"mouse_pressed_in_run_released_after", [](int logged) { return logged > 0; },
     [](QAbstractButton& b, QWindow& w) { mouse_event_on(b, w, QEvent::MouseButtonPress); },
     [](QAbstractButton& b, QWindow& w) { mouse_event_on(b, w, QEvent::MouseButtonRelease); }},
};

void PrintTo(const PressAnsweredAfterRun& press, std::ostream* out) { *out << press.name; }

}  // namespace

class PressAnsweredAfterARun : public SlowRun, public ::testing::WithParamInterface<PressAnsweredAfterRun> {};

TEST_P(PressAnsweredAfterARun, StartsNoSecondRun) {
    const PressAnsweredAfterRun& c = GetParam();
    QAbstractButton* start = start_button();
    ASSERT_NE(start, nullptr);
    bool pressed = false;
    QTimer during_run;
    during_run.setInterval(5);
    QObject::connect(&during_run, &QTimer::timeout, [&] {
        if (pressed || !renaming_under_way() || !c.made_at(static_cast<int>(entry_lines().size()))) return;
        pressed = true;
        c.press(*start, *window->windowHandle());
    });
    during_run.start();
    run_mode("male_litery");
    during_run.stop();
    ASSERT_TRUE(pressed) << "the run ended before the press";
    c.after_run(*start, *window->windowHandle());
    QTest::qWait(300);  // beyond the accessibility action's 100 ms

    EXPECT_EQ(log.lines().size(), 2u + kEntries) << join_lines(log.lines());
    ASSERT_EQ(dialogs.shown.size(), 2u);  // the chooser and the completion box
    // A press made after the run starts the next one.
    rename_faults.delay = {};
    press_start();
    EXPECT_EQ(log.lines().size(), 2u + kEntries + 2u + kEntries) << join_lines(log.lines());
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(, PressAnsweredAfterARun, ::testing::ValuesIn(kPressesAnsweredAfterRun),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Boxes that block the window while they are open, as the program's own do,
// each open for a moment; what they show is recorded as the scripted ones'.
class ModalBoxes final : public Dialogs {
public:
    explicit ModalBoxes(ScriptedDialogs& record) : record_(record) {}
    bool window_shown_at_last_box = false;

    QString choose_directory(QWidget* parent, const QString& title) override {
        return record_.choose_directory(parent, title);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        record_.warning(parent, title, text);
        show_blocking(parent);
    }
    void information(QWidget* parent, const QString& title, const QString& text) override {
        record_.information(parent, title, text);
        show_blocking(parent);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override {
        record_.error(parent, title, text);
        show_blocking(parent);
    }

private:
    void show_blocking(QWidget* parent) {
        window_shown_at_last_box = parent->isVisible();
        QDialog box(parent);
        box.setModal(true);
        QTimer::singleShot(50, &box, &QDialog::accept);
        box.exec();
    }

    ScriptedDialogs& record_;
};

}  // namespace

// The desktop asks the window to close in the middle of the run: the run
// goes to its end, its box shows, and then the window closes.
TEST_F(SlowRun, ACloseAskedForDuringTheRunIsCarriedOutAfterItsBox) {
    ModalBoxes boxes(dialogs);
    app.reset();
    window = std::make_unique<QWidget>();
    app = std::make_unique<FileRenamerApp>(*window, boxes, log.log(), with_rename_faults(rename_faults));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    bool asked = false;
    QTimer during_run;
    during_run.setInterval(5);
    QObject::connect(&during_run, &QTimer::timeout, [&] {
        if (asked || !renaming_under_way()) return;
        asked = true;
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
    });
    during_run.start();
    run_mode("male_litery");
    during_run.stop();
    QApplication::processEvents();

    ASSERT_TRUE(asked);
    EXPECT_EQ(entry_lines().size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Zakończono zmianę nazw. Zmieniono 30 plików."));
    EXPECT_TRUE(boxes.window_shown_at_last_box);
    EXPECT_FALSE(window->isVisible());
}

namespace {

// A volume whose change times cannot tell a rewrite (FAT, exFAT, FUSE,
// network volumes), so that the ID3 mode reads each file at its turn, and
// whose every open for reading waits until the test lets it go on, or five
// seconds have passed: a volume as slow as the test makes it.
class SlowReadVolume final : public ForwardingVolume {
public:
    // `alive` points at this volume until it goes with its run, whose box may
    // still be open: the test's timer asks it only while it is there.
    SlowReadVolume(const std::string& path, SlowReadVolume*& alive)
        : ForwardingVolume(renamer::open_descriptor_volume(path)), alive_(alive) {
        alive_ = this;
    }
    ~SlowReadVolume() override { alive_ = nullptr; }

    // Reads that wait now; then lets them go on.
    int reads_waiting() {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    void let_reads_go_on() {
        const std::lock_guard lock(mutex_);
        ++passes_;
        gate_.notify_all();
    }

    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            const int passes = passes_;
            gate_.wait_for(lock, std::chrono::seconds(5), [&] { return passes_ != passes; });
            --waiting_;
        }
        return ForwardingVolume::open_for_reading(name, listed, opened, info);
    }
    bool change_times_tell_rewrites() override { return false; }

private:
    SlowReadVolume*& alive_;
    std::mutex mutex_;
    std::condition_variable gate_;
    int waiting_ = 0;
    int passes_ = 0;
};

}  // namespace

class SlowVolumeRun : public RunFixture {};

// While a file's read waits on the volume, the window keeps answering: here
// it is the window's own timer that, seeing a read wait, lets it go on.
// Where the read were made on the window's thread, the timer could not run
// until the read had given up waiting.
TEST_F(SlowVolumeRun, TheWindowAnswersWhileTheTagModesReadsWaitAtTheirTurn) {
    dir.add_file("a.mp3", mp3_with_tags("Pierwszy", "Raz"));
    dir.add_file("b.mp3", mp3_with_tags("Drugi", "Dwa"));
    dir.add_file("b.png", "okładka");
    SlowReadVolume* volume = nullptr;
    app.reset();
    window = std::make_unique<QWidget>();
    app = std::make_unique<FileRenamerApp>(*window, dialogs, log.log(), [&](const std::string& path) {
        return std::make_unique<SlowReadVolume>(path, volume);
    });
    window->show();
    int reads_let_go_by_the_window = 0;
    QTimer window_timer;
    window_timer.setInterval(5);
    QObject::connect(&window_timer, &QTimer::timeout, [&] {
        if (volume == nullptr || volume->reads_waiting() == 0) return;
        ++reads_let_go_by_the_window;
        volume->let_reads_go_on();
    });
    window_timer.start();
    run_mode("wzorzec_z_tagow");
    window_timer.stop();

    EXPECT_EQ(reads_let_go_by_the_window, 2) << "a read at its turn held the window";
    EXPECT_EQ(dir.names(), sorted({"DRUGI__Dwa.mp3", "DRUGI__Dwa.png", "PIERWSZY__Raz.mp3"}));
    expect_completed_run(2);
}
