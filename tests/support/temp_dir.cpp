/*
 * Gives a test its own directory, removed with the object, and helpers that create, read and list
 * entries in it. Member functions take names relative to that directory, while the free functions
 * take whole paths. Listings keep the order readdir gives, and names() sorts a copy for tests that
 * need a fixed order.
 */
#include "temp_dir.hpp"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "renamer-test-XXXXXX").string();
    // mkdtemp writes the unique ending over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may leave folders without write permission behind.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    // This overload reports a file system failure through the error code instead of throwing out
    // of a destructor.
    fs::remove_all(path_, ignored);
}

std::string TempDir::add_file(const std::string& name, const std::string& content) const {
    const std::string path = path_of(name);
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot create " + path);
    return path;
}

std::string TempDir::add_folder(const std::string& name) const {
    const std::string path = path_of(name);
    fs::create_directory(path);
    return path;
}

std::string TempDir::add_symlink(const std::string& name, const std::string& target) const {
    const std::string path = path_of(name);
    // The target is stored as given and need not exist, so a dangling link can be made.
    fs::create_symlink(target, path);
    return path;
}

std::string TempDir::content_of(const std::string& name) const { return file_bytes(path_of(name)); }

bool TempDir::holds(const std::string& name) const {
    // lstat looks at the entry itself, so a symbolic link counts even when its target is missing.
    struct stat info;
    return lstat(path_of(name).c_str(), &info) == 0;
}

std::vector<std::string> TempDir::names() const { return sorted(listing()); }

std::vector<std::string> TempDir::listing() const { return listing_of(path_); }

// Gives the expected lines in the order the directory lists their names. Names without a line are
// passed over, and a line whose name is not in the directory is left out.
std::vector<std::string> TempDir::in_listing_order(const std::map<std::string, std::string>& line_of) const {
    std::vector<std::string> lines;
    for (const std::string& name : listing()) {
        const auto found = line_of.find(name);
        if (found != line_of.end()) lines.push_back(found->second);
    }
    return lines;
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> listing_of(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) throw std::runtime_error("cannot list " + directory);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every line ends in a newline, the last one too: "a", "b" gives "a\nb\n", and no lines give an
// empty text.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    return joined;
}
