#pragma once
// A window on a real temporary directory, with its dialogs answered by the
// test and its log captured in a file.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/file_renamer_app.hpp"
#include "core/console_log.hpp"
#include "scripted_dialogs.hpp"

// A temporary directory removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path_of(const std::string& name) const { return path_ + "/" + name; }
    void add_file(const std::string& name, const std::string& content = "") const;
    void add_folder(const std::string& name) const;
    void add_symlink(const std::string& name, const std::string& target) const;
    std::string content_of(const std::string& name) const;
    // The entry names, sorted, so that tests need not know the listing order.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

// The log lines written so far, read back from the file the log writes to.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    renamer::ConsoleLog& log() { return log_; }
    int fd() const { return fd_; }
    std::vector<std::string> lines() const;

private:
    int fd_;
    renamer::ConsoleLog log_;
};

class RunFixture : public ::testing::Test {
protected:
    RunFixture();
    ~RunFixture() override;

    // Chooses `directory` in the chooser and presses start with this option.
    void run_mode(const char* option_value, const std::string& directory);
    void run_mode(const char* option_value) { run_mode(option_value, dir.path()); }
    void choose_directory(const std::string& directory);
    void pick_option(const char* option_value);
    void press_start();
    void press_choose();

    // The log of the runs, without the opening line and the empty line
    // that every run starts with.
    std::vector<std::string> entry_lines() const;
    const ShownDialog& last_dialog() const;

    TempDir dir;
    ScriptedDialogs dialogs;
    CapturedLog log;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FileRenamerApp> app;
};

// The lines one per row, for readable failure messages.
std::string join_lines(const std::vector<std::string>& lines);
