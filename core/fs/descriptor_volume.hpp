#pragma once
// The volume of a directory opened once: every operation is one system call
// relative to its descriptor, so that a directory swapped for another under
// the same path changes nothing about which entries a run touches.
#include <string>

#include "core/fs/regular_file_open.hpp"
#include "core/fs/volume.hpp"

namespace renamer {

class DescriptorVolume final : public Volume {
public:
    explicit DescriptorVolume(const std::string& path);

    int list(std::vector<std::string>& names, const std::string* until, std::vector<ListedKind>* kinds) override;
    int status(const char* name, struct stat& info, Links links) override;
    int rename_no_replace(const char* from, const char* to) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* name) override;
    int open_for_reading(const char* name, ListedKind listed, OpenedFile& opened, struct stat& info) override;
    bool change_times_tell_rewrites() override;

private:
    FileDescriptor fd_;
    int open_error_;  // the open's errno where it failed, else 0
    RegularFileOpener opener_;
};

}  // namespace renamer
