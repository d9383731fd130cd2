#pragma once
// The directory of one run. Every file-system access of a run goes through
// it: it is opened once, and every name is looked up from that descriptor, so
// that the directory cannot be swapped for another under a running rename.
// Where it cannot be opened, names are looked up by their full paths and the
// first operation reports why.
#include <string>
#include <string_view>
#include <vector>

#include "core/file_descriptor.hpp"

namespace renamer {

class Directory {
public:
    explicit Directory(std::string path);
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // The path as the user chose it; it names entries in failure texts only.
    const std::string& path() const { return path_; }
    std::string path_of(std::string_view name) const;

    // The names of every entry ("." and ".." excluded) in the order the
    // system returns them, complete before the caller renames anything. Names
    // are the raw bytes: nothing is sorted, decoded or dropped.
    std::vector<std::string> list() const;

    // Whether `name` is held by an existing entry, following a symbolic link
    // (a link whose target is missing holds nothing).
    bool holds(const std::string& name) const;
    // Whether `name` is held by any entry at all, links not followed.
    bool holds_entry(const std::string& name) const;
    // Whether two names lead to the very same entry, links not followed.
    bool same_entry(const std::string& a, const std::string& b) const;

    // The entry opened read-only for reading its content: never blocks on a
    // FIFO and never becomes a controlling terminal. Throws FsError.
    FileDescriptor open_for_reading(const std::string& name) const;

    // For the rename rules (rename_entry): the descriptor names are looked
    // up from, and a name as it is looked up from there (the name itself, or
    // its full path built in `scratch` where there is no descriptor).
    int lookup_base() const;
    const char* lookup_name(const std::string& name, std::string& scratch) const;

private:
    std::string path_;
    FileDescriptor fd_;
};

// `katalog` joined with a name; no second separator when it already ends in one.
std::string join_path(std::string_view katalog, std::string_view name);

}  // namespace renamer
