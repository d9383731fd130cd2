// A FUSE file system that passes everything through to a directory but
// refuses every rename flag (RENAME_NOREPLACE included), as many FUSE file
// systems do, while it keeps hard links. With --racer=PREFIX it also plays a
// concurrent creator at the worst moment: just before it gives a name that
// begins with PREFIX (by a rename or a new link), it creates a file of its
// own there, holding "racer".
//
// With --case=fold it ignores letter case (ASCII) as FAT does, keeps the
// spelling a name was created with, and takes a plain rename to another
// spelling of the same name as done without changing it; with --case=upper
// it also stores every new name in upper case, as 8.3 names are. With
// --case=short-lower it ignores case, has no hard links, and stores a new
// name that is an upper-case 8.3 name in lower case, every other as given,
// a rename to another spelling of the same name included (vfat with
// shortname=lower).
//
//   rename_flags_refused_fs BACKING_DIR MOUNT_POINT [--racer=PREFIX] [--case=fold|upper|short-lower]
//
// It returns once the volume is mounted; unmount with fusermount3 -u.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string backing;
std::string racer_prefix;
enum class Case { kept, fold, upper, short_lower } letter_case = Case::kept;

// Up to eight ASCII letters or digits, a dot and up to three, none lower case.
bool is_upper_case_short_name(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::size_t base = dot == std::string::npos ? name.size() : dot;
    const std::size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || extension > 3 || (dot != std::string::npos && extension == 0)) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dot && !std::isupper(static_cast<unsigned char>(name[i])) &&
            !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The spelling the volume stores for a new name.
std::string stored_spelling(const std::string& base) {
    std::string stored;
    for (char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        if (letter_case == Case::upper)
            stored.push_back(static_cast<char>(std::toupper(byte)));
        else if (letter_case == Case::short_lower && is_upper_case_short_name(base))
            stored.push_back(static_cast<char>(std::tolower(byte)));
        else
            stored.push_back(c);
    }
    return stored;
}

// The backing path of `path`: on a volume that ignores case, the entry
// whose name matches in any case, else the name as it would be stored.
std::string real(const char* path) {
    std::string exact = backing + path;
    if (letter_case == Case::kept) return exact;
    struct stat info;
    if (lstat(exact.c_str(), &info) == 0) return exact;
    std::string parent = exact.substr(0, exact.rfind('/'));
    const std::string base = exact.substr(exact.rfind('/') + 1);
    if (DIR* dir = opendir(parent.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, base.c_str()) == 0) {
                std::string found = parent + "/" + e->d_name;
                closedir(dir);
                return found;
            }
        }
        closedir(dir);
    }
    if (letter_case == Case::fold) return exact;
    return parent + "/" + stored_spelling(base);
}

bool exists(const std::string& real_path) {
    struct stat info;
    return lstat(real_path.c_str(), &info) == 0;
}

int result(int rc) { return rc < 0 ? -errno : rc; }

void race_for(const char* path) {
    if (racer_prefix.empty()) return;
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    if (std::strncmp(base, racer_prefix.c_str(), racer_prefix.size()) != 0) return;
    const int fd = open(real(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t written = write(fd, "racer", 5);
    (void)written;
    close(fd);
}

// The backing directory's inode numbers, so that two links show as one file.
void* op_init(fuse_conn_info*, fuse_config* config) {
    config->use_ino = 1;
    return nullptr;
}

int op_getattr(const char* path, struct stat* st, fuse_file_info*) { return result(lstat(real(path).c_str(), st)); }

int op_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* dir = opendir(real(path).c_str());
    if (!dir) return -errno;
    while (const dirent* e = readdir(dir)) fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int op_rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    race_for(to);
    const std::string target = real(to);
    if (target == real(from)) {
        // Another spelling of the entry's own name: "done", and nothing
        // changes, or the volume's own spelling of it is stored.
        if (letter_case != Case::short_lower) return 0;
        const std::string base = std::strrchr(to, '/') ? std::strrchr(to, '/') + 1 : to;
        const std::string stored = target.substr(0, target.rfind('/') + 1) + stored_spelling(base);
        if (stored == target) return 0;
        return result(rename(target.c_str(), stored.c_str()));
    }
    return result(rename(real(from).c_str(), target.c_str()));
}

int op_link(const char* from, const char* to) {
    race_for(to);
    const std::string target = real(to);
    if (exists(target)) return -EEXIST;
    if (letter_case == Case::short_lower) return -EPERM;
    return result(link(real(from).c_str(), target.c_str()));
}

int op_unlink(const char* path) { return result(unlink(real(path).c_str())); }
int op_rmdir(const char* path) { return result(rmdir(real(path).c_str())); }
int op_mkdir(const char* path, mode_t mode) { return result(mkdir(real(path).c_str(), mode)); }
int op_symlink(const char* target, const char* path) { return result(symlink(target, real(path).c_str())); }
int op_chmod(const char* path, mode_t mode, fuse_file_info*) { return result(chmod(real(path).c_str(), mode)); }
int op_truncate(const char* path, off_t size, fuse_file_info*) { return result(truncate(real(path).c_str(), size)); }

int op_readlink(const char* path, char* buf, size_t size) {
    const ssize_t n = readlink(real(path).c_str(), buf, size - 1);
    if (n < 0) return -errno;
    buf[n] = '\0';
    return 0;
}

int op_utimens(const char* path, const timespec tv[2], fuse_file_info*) {
    return result(utimensat(AT_FDCWD, real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int op_create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = open(real(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int op_open(const char* path, fuse_file_info* fi) {
    const int fd = open(real(path).c_str(), fi->flags);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int op_read(const char*, char* buf, size_t size, off_t at, fuse_file_info* fi) {
    return result(static_cast<int>(pread(static_cast<int>(fi->fh), buf, size, at)));
}

int op_write(const char*, const char* buf, size_t size, off_t at, fuse_file_info* fi) {
    return result(static_cast<int>(pwrite(static_cast<int>(fi->fh), buf, size, at)));
}

int op_release(const char*, fuse_file_info* fi) { return result(close(static_cast<int>(fi->fh))); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BACKING_DIR MOUNT_POINT [--racer=PREFIX]\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    for (int i = 3; i < argc; ++i) {
        if (std::strncmp(argv[i], "--racer=", 8) == 0) racer_prefix = argv[i] + 8;
        if (std::strcmp(argv[i], "--case=fold") == 0) letter_case = Case::fold;
        if (std::strcmp(argv[i], "--case=upper") == 0) letter_case = Case::upper;
        if (std::strcmp(argv[i], "--case=short-lower") == 0) letter_case = Case::short_lower;
    }
    fuse_operations ops{};
    ops.init = op_init;
    ops.getattr = op_getattr;
    ops.readdir = op_readdir;
    ops.rename = op_rename;
    ops.link = op_link;
    ops.unlink = op_unlink;
    ops.rmdir = op_rmdir;
    ops.mkdir = op_mkdir;
    ops.symlink = op_symlink;
    ops.readlink = op_readlink;
    ops.chmod = op_chmod;
    ops.truncate = op_truncate;
    ops.utimens = op_utimens;
    ops.create = op_create;
    ops.open = op_open;
    ops.read = op_read;
    ops.write = op_write;
    ops.release = op_release;
    std::vector<char*> args{argv[0], argv[2], const_cast<char*>("-s"), const_cast<char*>("-o"),
                            const_cast<char*>("fsname=rename_flags_refused")};
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
