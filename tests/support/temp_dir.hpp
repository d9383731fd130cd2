#pragma once
// A real temporary directory for a test, with the few ways tests fill it and
// read it back. Knows nothing of Qt, so that both test programs share it.
#include <map>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path_of(const std::string& name) const { return path_ + "/" + name; }

    // Each returns the new entry's full path.
    std::string add_file(const std::string& name, const std::string& content = "") const;
    std::string add_folder(const std::string& name) const;
    std::string add_symlink(const std::string& name, const std::string& target) const;

    std::string content_of(const std::string& name) const;
    // Whether an entry of any kind holds `name` (links not followed).
    bool holds(const std::string& name) const;
    // The entry names, sorted, so that tests need not know the listing order.
    std::vector<std::string> names() const;
    // The entry names in the order the volume lists them now, for tests
    // whose expectations follow that order.
    std::vector<std::string> listing() const;
    // The lines given for the names, in the listing order: where a test
    // knows each entry's line but not the order the volume lists them in.
    // A name without a line adds none.
    std::vector<std::string> in_listing_order(const std::map<std::string, std::string>& line_of) const;

private:
    std::string path_;
};

// The whole content of a file.
std::string file_bytes(const std::string& path);
// The names of a directory in the volume's listing order ("." and ".." left out).
std::vector<std::string> listing_of(const std::string& directory);
// The names or lines in sorted order, for comparisons that ignore the order.
std::vector<std::string> sorted(std::vector<std::string> lines);
// The lines one per row, for readable failure messages.
std::string join_lines(const std::vector<std::string>& lines);
