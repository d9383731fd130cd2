#include "core/fs/planning_volume.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

#include "core/fs/descriptor_volume.hpp"
#include "core/names/case_mapping.hpp"

namespace renamer {

namespace {

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

PlanningVolume::PlanningVolume(std::unique_ptr<Volume> real) : real_(std::move(real)) {}

std::unique_ptr<Volume> open_planning_volume(const std::string& path) {
    return std::make_unique<PlanningVolume>(std::make_unique<DescriptorVolume>(path));
}

int PlanningVolume::find(const std::string& name, Found& found) {
    if (const auto given = given_.find(name); given != given_.end()) {
        found = {given->second, name};
        return 0;
    }
    if (vacated_.contains(name)) return ENOENT;
    // A name of the real listing, not taken away since, is its entry's: the
    // plan, like the run, works on the listing it took.
    if (real_names_.contains(name)) {
        found = {name, name};
        return 0;
    }
    struct stat info;
    if (const int error = real_->status(name.c_str(), info, Links::not_followed)) return error;
    if (!vacated_.empty()) {
        const int moved = find_moved(name, info, found);
        if (moved == 0 || !found.real_name.empty()) return moved;
    }
    found = {name, name};
    return 0;
}

int PlanningVolume::find_moved(const std::string& name, const struct stat& info, Found& found) {
    found = {};
    if (!case_index_built_) {
        for (const std::string& each : vacated_) index_by_case(each);
        case_index_built_ = true;
    }
    std::string vacated;
    if (const auto it = vacated_by_lower_.find(name_in_case(name, LetterCase::lower)); it != vacated_by_lower_.end())
        vacated = it->second;
    else if (const auto up = vacated_by_upper_.find(name_in_case(name, LetterCase::upper)); up != vacated_by_upper_.end())
        vacated = up->second;
    if (vacated.empty() || !vacated_.contains(vacated)) return ENOENT;
    // The real entry is still where the real listing has it.
    struct stat was_info;
    if (real_->status(vacated.c_str(), was_info, Links::not_followed) != 0) return ENOENT;
    const Vacated was{static_cast<std::uint64_t>(was_info.st_dev),
                      static_cast<std::uint64_t>(was_info.st_ino),
                      static_cast<std::uint64_t>(was_info.st_size),
                      nanoseconds(was_info.st_mtim),
                      nanoseconds(was_info.st_ctim),
                      was_info.st_mode};
    const bool same_inode = was.device == info.st_dev && was.inode == info.st_ino;
    const bool same_file_otherwise = was.size == static_cast<std::uint64_t>(info.st_size) &&
                                     was.modified_ns == nanoseconds(info.st_mtim) &&
                                     was.changed_ns == nanoseconds(info.st_ctim) && was.mode == info.st_mode;
    // Another entry of its own, which only a volume that keeps case can hold.
    if (!same_inode && !same_file_otherwise) return ENOENT;
    // The real volume took `name` for the vacated entry: the plan holds that
    // entry there only where one of its names now is such a spelling.
    found.real_name = vacated;
    if (const auto names = names_of_.find(vacated); names != names_of_.end())
        for (const std::string& now : names->second)
            if (same_letters_in_any_case(now, name)) {
                found.name = now;
                return 0;
            }
    return ENOENT;
}

void PlanningVolume::index_by_case(const std::string& vacated) {
    vacated_by_lower_[name_in_case(vacated, LetterCase::lower)] = vacated;
    vacated_by_upper_[name_in_case(vacated, LetterCase::upper)] = vacated;
}

void PlanningVolume::add_name(const std::string& name, const std::string& real_name) {
    // Back under its own real name: nothing of the plan's is left of it (the
    // case index may still name it; it is checked against vacated_).
    if (name == real_name && vacated_.erase(name) != 0) return;
    given_[name] = real_name;
    names_of_[real_name].push_back(name);
}

void PlanningVolume::drop_name(const Found& found) {
    if (given_.erase(found.name) != 0) {
        std::vector<std::string>& names = names_of_[found.real_name];
        names.erase(std::remove(names.begin(), names.end(), found.name), names.end());
        if (names.empty()) names_of_.erase(found.real_name);
        return;
    }
    vacated_.insert(found.name);
    // Indexed by case only once another spelling has been asked after.
    if (case_index_built_) index_by_case(found.name);
}

int PlanningVolume::list(std::vector<std::string>& names, const std::string* until, std::vector<ListedKind>* kinds) {
    std::vector<std::string> real_names;
    std::vector<ListedKind> real_kinds;
    if (const int error = real_->list(real_names, nullptr, kinds != nullptr ? &real_kinds : nullptr)) return error;
    if (real_names_.empty()) {
        // The first listing, the run's: room for what the run may change.
        real_names_.reserve(real_names.size());
        given_.reserve(real_names.size());
        names_of_.reserve(real_names.size());
        vacated_.reserve(real_names.size());
    }
    real_names_.insert(real_names.begin(), real_names.end());
    // Each name with the kind of its real entry.
    std::size_t at = 0;
    const auto emit = [&](const std::string& name) {
        names.push_back(name);
        if (kinds != nullptr) kinds->push_back(at < real_kinds.size() ? real_kinds[at] : ListedKind::other);
        return until != nullptr && name == *until;
    };
    // Each entry where the real listing has it, under its names in the plan.
    for (; at < real_names.size(); ++at) {
        const std::string& name = real_names[at];
        if (!vacated_.contains(name) && emit(name)) return 0;
        if (const auto given = names_of_.find(name); given != names_of_.end())
            for (const std::string& now : given->second)
                if (emit(now)) return 0;
    }
    return 0;
}

int PlanningVolume::status(const char* name, struct stat& info, Links links) {
    Found found;
    if (const int error = find(name, found)) return error;
    return real_->status(found.real_name.c_str(), info, links);
}

int PlanningVolume::rename_no_replace(const char* from, const char* to) {
    Found source, target;
    if (const int error = find(from, source)) return error;
    if (find(to, target) == 0) return EEXIST;
    add_name(to, source.real_name);
    drop_name(source);
    return 0;
}

int PlanningVolume::rename(const char* from, const char* to) {
    Found source, target;
    if (const int error = find(from, source)) return error;
    if (source.name == to) return 0;
    // A plain rename to another spelling of the entry itself replaces nothing.
    const auto same_entry = [&] {
        struct stat a, b;
        return real_->status(source.real_name.c_str(), a, Links::not_followed) == 0 &&
               real_->status(target.real_name.c_str(), b, Links::not_followed) == 0 && a.st_dev == b.st_dev &&
               a.st_ino == b.st_ino;
    };
    if (find(to, target) == 0 && !same_entry()) drop_name(target);
    add_name(to, source.real_name);
    drop_name(source);
    return 0;
}

int PlanningVolume::link(const char* from, const char* to) {
    Found source, target;
    if (const int error = find(from, source)) return error;
    if (find(to, target) == 0) return EEXIST;
    add_name(to, source.real_name);
    return 0;
}

int PlanningVolume::unlink(const char* name) {
    Found found;
    if (const int error = find(name, found)) return error;
    drop_name(found);
    return 0;
}

int PlanningVolume::open_for_reading(const char* name, ListedKind listed, OpenedFile& opened, struct stat& info) {
    Found found;
    if (const int error = find(name, found)) return error;
    // What the listing said of the name is what it said of the real entry.
    return real_->open_for_reading(found.real_name.c_str(), listed, opened, info);
}

bool PlanningVolume::change_times_tell_rewrites() { return real_->change_times_tell_rewrites(); }

}  // namespace renamer
