#include "core/fs/directory.hpp"

#include "core/names/case_mapping.hpp"
#include "core/fs/descriptor_volume.hpp"
#include "core/fs/fs_error.hpp"

namespace renamer {

std::unique_ptr<Volume> open_descriptor_volume(const std::string& path) {
    return std::make_unique<DescriptorVolume>(path);
}

Directory::Directory(std::string path, const VolumeOpener& open, const RenameSteps* steps)
    : path_(std::move(path)), volume_(open(path_)), steps_(steps) {}

std::string Directory::path_of(std::string_view name) const { return join_path(path_, name); }

std::vector<std::string> Directory::list() const {
    std::vector<std::string> names;
    std::vector<ListedKind> kinds;
    if (const int error = volume_->list(names, nullptr, &kinds)) throw_fs_error(error, path_);
    known_.take_listing(names);
    // Most entries are regular files: the others are the few kept.
    std::vector<bool> other(names.size(), true);
    for (std::size_t i = 0; i < names.size() && i < kinds.size(); ++i) other[i] = kinds[i] != ListedKind::regular_file;
    listed_others_.take_listing(names, other);
    listed_ = true;
    return names;
}

bool Directory::lists_exactly(const std::string& name) const {
    std::vector<std::string> names;
    if (const int error = volume_->list(names, &name)) throw_fs_error(error, path_);
    return !names.empty() && names.back() == name;
}

bool Directory::may_be_same_entry(const std::string& name, const std::string& own_name) const {
    return !known_.knows(name) && (same_letters_in_any_case(name, own_name) || same_entry(name, own_name));
}

bool Directory::holds_other_entry(const std::string& name, const std::string& own_name) const {
    return name != own_name && holds_entry(name) && !may_be_same_entry(name, own_name);
}

bool Directory::holds(const std::string& name) const {
    struct stat info;
    return volume_->status(name.c_str(), info, Links::followed) == 0;
}

bool Directory::holds_entry(const std::string& name) const {
    struct stat info;
    return volume_->status(name.c_str(), info, Links::not_followed) == 0;
}

bool Directory::same_entry(const std::string& a, const std::string& b) const {
    struct stat first, second;
    if (volume_->status(a.c_str(), first, Links::not_followed) != 0) return false;
    if (volume_->status(b.c_str(), second, Links::not_followed) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<FileIdentity> Directory::identity(const std::string& name) const {
    struct stat info;
    if (volume_->status(name.c_str(), info, Links::followed) != 0) return std::nullopt;
    return identity_of(info);
}

void Directory::open_for_reading(const std::string& name, OpenedFile& opened, struct stat& info) const {
    const ListedKind listed = listed_ && !listed_others_.knows(name) ? ListedKind::regular_file : ListedKind::other;
    if (const int error = volume_->open_for_reading(name.c_str(), listed, opened, info))
        throw_fs_error(error, path_of(name));
}

bool Directory::change_times_tell_rewrites() const { return volume_->change_times_tell_rewrites(); }

std::string join_path(std::string_view directory, std::string_view name) {
    std::string path;
    join_path_into(path, directory, name);
    return path;
}

void join_path_into(std::string& path, std::string_view directory, std::string_view name) {
    path.assign(directory);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
}

}  // namespace renamer
