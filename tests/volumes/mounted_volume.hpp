#pragma once
// A real volume for a test, mounted in a temporary directory and always
// unmounted again: a FAT or an exFAT image through FUSE, or a directory
// passed through a FUSE file system that refuses rename flags. Needs root and
// /dev/fuse; where a volume can't be made, `mount` says why and tests skip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

class MountedVolume {
public:
    // The last four are tests/volumes/rename_flags_refused_fs.cpp: as it
    // is, ignoring case with a no-op rename to another spelling, storing
    // every new name in upper case, and storing upper-case 8.3 names in lower
    // case without hard links (vfat with shortname=lower).
    enum class Kind { fat, exfat, rename_flags_refused, case_folding, upper_case_only, short_names_lower };

    // The kind as test names show it.
    static const char* name_of(Kind kind) {
        switch (kind) {
        case Kind::fat:
            return "Fat";
        case Kind::exfat:
            return "ExFat";
        case Kind::rename_flags_refused:
            return "RenameFlagsRefused";
        case Kind::case_folding:
            return "CaseFolding";
        case Kind::upper_case_only:
            return "UpperCaseOnly";
        case Kind::short_names_lower:
            return "ShortNamesLower";
        }
        return "";
    }

    // The volume, or null with `why_not` set. `racer_prefix` is for the
    // pass-through volume: see tests/volumes/rename_flags_refused_fs.cpp.
    static std::unique_ptr<MountedVolume> mount(Kind kind, std::string& why_not, const std::string& racer_prefix = "") {
        std::unique_ptr<MountedVolume> volume(new MountedVolume);
        why_not = volume->make(kind, racer_prefix);
        if (!why_not.empty()) volume.reset();
        return volume;
    }

    ~MountedVolume() {
        if (mounted_) run("umount " + quoted(mount_point_) + " || fusermount3 -u " + quoted(mount_point_));
        if (!loop_device_.empty()) run("losetup -d " + loop_device_);
        std::error_code ignored;
        std::filesystem::remove_all(work_, ignored);
        if (!backing_.empty()) std::filesystem::remove_all(backing_, ignored);
    }
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    // The volume's root directory, and what tests do in it.
    const std::string& path() const { return mount_point_; }
    std::string path_of(const std::string& name) const { return mount_point_ + "/" + name; }
    void add_file(const std::string& name, const std::string& content) const {
        std::ofstream(path_of(name), std::ios::binary) << content;
    }
    std::string content_of(const std::string& name) const { return file_bytes(path_of(name)); }
    // The names as the volume lists them, sorted.
    std::vector<std::string> names() const { return sorted(listing_of(mount_point_)); }

private:
    MountedVolume() = default;

    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    static bool run(const std::string& command) {
        return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
    }
    static bool have(const char* program) { return run(std::string("command -v ") + program); }

    std::string make(Kind kind, const std::string& racer_prefix) {
        if (geteuid() != 0) return "FUSE volumes need root here";
        const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        close(fuse);
        std::string pattern = (std::filesystem::temp_directory_path() / "volume-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return "no temporary directory";
        work_ = pattern;
        mount_point_ = work_ + "/mnt";
        std::filesystem::create_directory(mount_point_);
        const std::string image = work_ + "/image";
        std::string mounting;
        switch (kind) {
        case Kind::fat:
            if (!have("fusefat") || !have("mkfs.vfat")) return "fusefat or mkfs.vfat missing";
            if (!run("mkfs.vfat -C " + quoted(image) + " 32768")) return "mkfs.vfat failed";
            mounting = "fusefat -o rw+ " + quoted(image) + " " + quoted(mount_point_);
            break;
        case Kind::exfat: {
            if (!have("mount.exfat-fuse") || !have("mkfs.exfat")) return "exfat-fuse or mkfs.exfat missing";
            if (!run("truncate -s 32M " + quoted(image) + " && mkfs.exfat " + quoted(image)))
                return "mkfs.exfat failed";
            // As root, exfat-fuse wants a block device.
            const std::string device_file = work_ + "/loop";
            if (!run("losetup -f --show " + quoted(image) + " > " + quoted(device_file)))
                return "no loop device for the exFAT image";
            loop_device_ = first_line_of(device_file);
            mounting = "mount.exfat-fuse " + loop_device_ + " " + quoted(mount_point_);
            break;
        }
        case Kind::rename_flags_refused:
        case Kind::case_folding:
        case Kind::upper_case_only:
        case Kind::short_names_lower: {
            if (std::string(RENAME_FLAGS_REFUSED_FS).empty()) return "built without libfuse3";
            // On tmpfs where there is one, which lists a folder in the reverse
            // order of its making, so that tests can set the order they meet.
            std::string backing = work_ + "/backing";
            std::string on_tmpfs = "/dev/shm/volume-backing-XXXXXX";
            if (mkdtemp(on_tmpfs.data()) != nullptr)
                backing = backing_ = on_tmpfs;
            else
                std::filesystem::create_directory(backing);
            mounting = std::string(RENAME_FLAGS_REFUSED_FS) + " " + quoted(backing) + " " + quoted(mount_point_) +
                       (racer_prefix.empty() ? "" : " " + quoted("--racer=" + racer_prefix)) +
                       (kind == Kind::case_folding ? " --case=fold" : "") +
                       (kind == Kind::upper_case_only ? " --case=upper" : "") +
                       (kind == Kind::short_names_lower ? " --case=short-lower" : "");
            break;
        }
        }
        if (!run(mounting) || !is_mount_point()) return "mounting failed: " + mounting;
        mounted_ = true;
        return "";
    }

    bool is_mount_point() const {
        struct stat inner, outer;
        return stat(mount_point_.c_str(), &inner) == 0 && stat(work_.c_str(), &outer) == 0 &&
               inner.st_dev != outer.st_dev;
    }

    static std::string first_line_of(const std::string& file) {
        std::string text;
        if (FILE* in = std::fopen(file.c_str(), "r")) {
            char line[256];
            if (std::fgets(line, sizeof line, in)) text = line;
            std::fclose(in);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    std::string work_, mount_point_, loop_device_, backing_;
    bool mounted_ = false;
};

// Test parameters print as the volume's name.
inline void PrintTo(MountedVolume::Kind kind, std::ostream* out) { *out << MountedVolume::name_of(kind); }
