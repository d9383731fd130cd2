#pragma once
// The benchmark's data on tmpfs: created once, checked after every run and put
// back into its first state between runs, outside the timed stretch.
#include <string>
#include <vector>

#include "data_set.hpp"

namespace bench {

// FAT and exFAT through FUSE refuse RENAME_NOREPLACE: there the cheapest
// rename is a plain one.
enum class RenameCall { no_replace, plain };

// /dev/shm where it exists, else the temporary directory.
std::string tmpfs_root();

// A fresh directory under tmpfs_root(), removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& label);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Creates every planned entry (and companion image) in `dir`.
void create_entries(const std::string& dir, const DataSet& set);
// The entry names of `dir`, sorted.
std::vector<std::string> sorted_names(const std::string& dir);
// The sorted names the directory holds before and after a complete run.
std::vector<std::string> names_before(const DataSet& set);
std::vector<std::string> names_after(const DataSet& set);
// Renames every renamed entry back to its first name.
void restore(const std::string& dir, const DataSet& set, RenameCall call = RenameCall::no_replace);

// A log file on tmpfs, opened for appending as the program's standard output
// would be.
class LogFile {
public:
    explicit LogFile(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    int fd() const { return fd_; }
    std::vector<std::string> lines() const;
    void clear();

private:
    std::string path_;
    int fd_;
};

// Throws std::runtime_error with `what` when `ok` is false.
void require(bool ok, const std::string& what);

}  // namespace bench
