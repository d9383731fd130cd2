/*
 * Lists a directory by its path through the C library's directory stream, with path joining and an
 * existence check beside it. A listing is returned whole or not at all, since a read error partway
 * throws.
 */
#include "core/directory_listing.hpp"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "core/fs_error.hpp"

namespace renamer {

namespace {
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
}  // namespace

std::vector<std::string> list_directory(const std::string& katalog) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(katalog.c_str()));
    if (!dir) throw_fs_error(errno, katalog);
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so only a zero set beforehand tells the two apart.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) throw_fs_error(errno, katalog);
            break;
        }
        if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
    }
    return names;
}

std::string join_path(std::string_view katalog, std::string_view name) {
    std::string path(katalog);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

bool entry_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace renamer
