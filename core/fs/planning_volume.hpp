#pragma once
// A volume that shows a run its directory as the run would leave it, and
// changes nothing: the listing, the status of names and the reads come from
// the real directory, and every rename, link and unlink is kept in memory, so
// that the very rules a run follows decide what it would do. What a run
// learns only from renaming (how a plain rename to another spelling comes
// out) it takes here as the volume keeping the spelling it is given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/fs/volume.hpp"

namespace renamer {

class PlanningVolume final : public Volume {
public:
    explicit PlanningVolume(std::unique_ptr<Volume> real);

    int list(std::vector<std::string>& names, const std::string* until, std::vector<ListedKind>* kinds) override;
    int status(const char* name, struct stat& info, Links links) override;
    int rename_no_replace(const char* from, const char* to) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* name) override;
    int open_for_reading(const char* name, ListedKind listed, OpenedFile& opened, struct stat& info) override;
    bool change_times_tell_rewrites() override;

private:
    // An entry as the plan has it: its name in the real directory, and the
    // name by which the plan holds it now.
    struct Found {
        std::string real_name;
        std::string name;
    };
    // 0 and the entry `name` leads to in the plan, or the error a lookup gives.
    int find(const std::string& name, Found& found);
    // The plan's entry that the real volume found by `name`, a name the plan
    // took away or another spelling of it, where one of the entry's names
    // now is that spelling too; ENOENT where it has none.
    int find_moved(const std::string& name, const struct stat& info, Found& found);
    void index_by_case(const std::string& vacated);
    void add_name(const std::string& name, const std::string& real_name);
    void drop_name(const Found& found);

    std::unique_ptr<Volume> real_;
    // The names of the real listing: each leads to its own entry, so that
    // no other spelling need be asked after for them.
    std::unordered_set<std::string> real_names_;
    // Each name the plan gave, with the real name of its entry.
    std::unordered_map<std::string, std::string> given_;
    // Each real entry that has names the plan gave, with those names.
    std::unordered_map<std::string, std::vector<std::string>> names_of_;
    // The real names the plan took away; their real entries stay where they
    // are, so that the real volume tells what another spelling leads to.
    std::unordered_set<std::string> vacated_;
    // What tells a real entry, where the volume numbers each spelling as
    // another inode.
    struct Vacated {
        std::uint64_t device, inode, size;
        std::int64_t modified_ns, changed_ns;
        unsigned mode;
    };
    // The vacated names by their lower- and upper-case forms, for the
    // spellings a volume that folds case takes for them.
    std::unordered_map<std::string, std::string> vacated_by_lower_, vacated_by_upper_;
    bool case_index_built_ = false;
};

// The opener of a planning volume over the directory's real one.
std::unique_ptr<Volume> open_planning_volume(const std::string& path);

}  // namespace renamer
