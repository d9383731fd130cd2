/*
 * Runs the program's window the way a user would and reads back what it did. A test fills a
 * temporary folder, the fixture queues that folder as the dialog's answer and clicks the window's
 * own widgets, and the outcome is read from the folder, the captured log and the dialogs shown.
 * Helpers that miss what they need throw, so a test stops there with a message and does not go on
 * with a wrong state.
 */
#include "run_fixture.hpp"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string, which
    // afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "renamer-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may leave folders without write permission behind.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempDir::add_file(const std::string& name, const std::string& content) const {
    std::ofstream out(path_of(name), std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot create " + name);
}

void TempDir::add_folder(const std::string& name) const { fs::create_directory(path_of(name)); }

void TempDir::add_symlink(const std::string& name, const std::string& target) const {
    fs::create_symlink(target, path_of(name));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string TempDir::content_of(const std::string& name) const {
    std::ifstream in(path_of(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directories are listed in no fixed order, so the names are sorted to be comparable. The
    // order is by bytes: "ZESPÓŁ__Tytu.png" comes before "utwór.mp3".
    std::sort(names.begin(), names.end());
    return names;
}

CapturedLog::CapturedLog() : fd_(-1), log_(-1) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) throw std::runtime_error("tmpfile failed");
    // The copy keeps the file open after fclose has closed the stream's own descriptor. The
    // temporary file goes away once the last descriptor is closed, which the destructor does.
    fd_ = dup(fileno(file));
    std::fclose(file);
    log_ = renamer::ConsoleLog(fd_);
}

CapturedLog::~CapturedLog() { close(fd_); }

std::vector<std::string> CapturedLog::lines() const {
    std::string content;
    char buffer[65536];
    for (off_t offset = 0;;) {
        // pread takes its own offset and leaves the descriptor's position alone. With plain reads
        // and seeks, looking at the log in the middle of a test could move the place where the
        // next line is written.
        const ssize_t n = pread(fd_, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(content.substr(start, end - start));
    // A last line that was not ended is marked, so it cannot pass for a whole one: "a\nb" gives
    // "a" and "b<no line feed>".
    if (start < content.size()) lines.push_back(content.substr(start) + "<no line feed>");
    return lines;
}

RunFixture::RunFixture() : window(std::make_unique<QWidget>()) {
    app = std::make_unique<FileRenamerApp>(*window, dialogs, log.log());
    window->show();
}

RunFixture::~RunFixture() {
    // The app was built on a reference to the window, so it has to go while the window still
    // exists.
    app.reset();
    window.reset();
}

// The caption must match exactly; a button that is renamed or gone fails the test with the caption
// it looked for.
static QPushButton* button_with_text(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    throw std::runtime_error("no button " + text.toStdString());
}

void RunFixture::press_choose() {
    QTest::mouseClick(button_with_text(*window, QStringLiteral("Wybierz katalog")), Qt::LeftButton);
}

void RunFixture::press_start() {
    QTest::mouseClick(button_with_text(*window, QStringLiteral("Rozpocznij zmianę nazw")), Qt::LeftButton);
}

void RunFixture::choose_directory(const std::string& directory) {
    dialogs.directory_answers.push_back(QString::fromStdString(directory));
    press_choose();
}

void RunFixture::pick_option(const char* option_value) {
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        // Options are found by their "option_value" property and not by their caption, so the
        // wording can change freely.
        if (radio->property("option_value").toString() == QLatin1String(option_value)) {
            QTest::mouseClick(radio, Qt::LeftButton);
            return;
        }
    }
    throw std::runtime_error(std::string("no option ") + option_value);
}

// Does a whole run in the user's order: the directory, then the option, then the start button.
void RunFixture::run_mode(const char* option_value, const std::string& directory) {
    choose_directory(directory);
    pick_option(option_value);
    press_start();
}

std::vector<std::string> RunFixture::entry_lines() const {
    std::vector<std::string> lines = log.lines();
    std::vector<std::string> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line that begins with "Rozpoczynam " is dropped together with the empty line after it,
        // so "Rozpoczynam X", "", "A" leaves just "A". Without that empty line it is kept and
        // shows up in the comparison.
        if (lines[i].rfind("Rozpoczynam ", 0) == 0 && i + 1 < lines.size() && lines[i + 1].empty()) {
            ++i;
            continue;
        }
        entries.push_back(lines[i]);
    }
    return entries;
}

const ShownDialog& RunFixture::last_dialog() const {
    if (dialogs.shown.empty()) throw std::runtime_error("no dialog was shown");
    return dialogs.shown.back();
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    return joined;
}
