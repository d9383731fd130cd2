#pragma once
// The directory of one run. Every file-system access of a run goes through
// it, and through it to its volume: the directory is opened once, and every
// name is looked up from that descriptor, so that it cannot be swapped for
// another under a running rename. Where it cannot be opened, the listing
// fails with the open's error, and a run goes no further.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/case_rename_facts.hpp"
#include "core/fs/byte_source.hpp"
#include "core/fs/file_identity.hpp"
#include "core/fs/known_names.hpp"
#include "core/fs/rename_steps.hpp"
#include "core/fs/volume.hpp"

struct stat;

namespace renamer {

// How a run opens the volume of the directory at a path.
using VolumeOpener = std::function<std::unique_ptr<Volume>(const std::string& path)>;
// The program's own: the directory's descriptor.
std::unique_ptr<Volume> open_descriptor_volume(const std::string& path);

class Directory {
public:
    // The directory at `path`, opened now by `open`; `steps`, where given,
    // is told of the moves of the run's renames.
    Directory(std::string path, const VolumeOpener& open, const RenameSteps* steps = nullptr);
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
    // The file that `name` leads to now (links followed); none when it leads
    // to nothing.
    std::optional<FileIdentity> identity(const std::string& name) const;

    // Whether a taken `name` may be the entry `own_name` itself under another
    // spelling: the run does not know `name` as another entry's (its listing
    // or its own renames), and the two lead to one entry or differ only in
    // letter case (a case-insensitive volume may report other inode numbers
    // for the two spellings, as FAT through FUSE does).
    bool may_be_same_entry(const std::string& name, const std::string& own_name) const;
    // Whether `name` is held by an entry other than `own_name` (links not
    // followed), as far as the run can tell: see may_be_same_entry.
    bool holds_other_entry(const std::string& name, const std::string& own_name) const;
    // Whether the run knows `name` as an entry's name (see may_be_same_entry).
    bool knows_name(const std::string& name) const { return known_.knows(name); }
    // Records a rename that this run made (rename_entry does).
    void note_rename(const std::string& from, const std::string& to) const { known_.renamed(from, to); }
    // Whether a listing holds exactly these bytes: how a volume that folds
    // case tells which spelling it keeps. Reads the directory; a rare check.
    // Throws FsError where the directory cannot be read.
    bool lists_exactly(const std::string& name) const;

    // The entry opened read-only into `opened` for reading its content where
    // it is a regular file (links followed), with its status in `info`;
    // `opened` stays unopened where it is not (see RegularFileOpener: once
    // this directory is listed, a name its listing did not show as anything
    // else is opened at once, the others located first). Throws FsError.
    // Safe on any thread once the listing is taken.
    void open_for_reading(const std::string& name, OpenedFile& opened, struct stat& info) const;

    // Whether the directory's volume sets change times that tell a file
    // rewritten in place (see change_times_tell_rewrites).
    bool change_times_tell_rewrites() const;

    // For the rename rules (rename_entry): the operations on the directory.
    Volume& volume() const { return *volume_; }
    const RenameSteps* steps() const { return steps_; }
    // What the run's renames have shown of the volume's way with spellings.
    CaseRenameFacts& case_rename_facts() const { return case_facts_; }

private:
    // Whether two names lead to the very same entry, links not followed.
    bool same_entry(const std::string& a, const std::string& b) const;

    std::string path_;
    std::unique_ptr<Volume> volume_;
    const RenameSteps* steps_ = nullptr;
    // The run's record of names, not the directory's state: it is kept up to
    // date through the const reference every mode holds.
    mutable KnownNames known_;
    // The names the listing showed as anything but a regular file (links,
    // folders, FIFOs, kinds the volume did not say), and whether there was a
    // listing: written by list() alone, before a run reads any file, and read
    // from any thread after. A name the listing showed as a regular file, or
    // did not show (it came since, as an entry swapped in does), is opened
    // straight away; a collision of the keyed hashes (KnownNames), one in
    // 2^64 for a pair of names, can only have another entry opened so too.
    mutable KnownNames listed_others_;
    mutable bool listed_ = false;
    mutable CaseRenameFacts case_facts_;
};

// `directory` joined with a name; no second separator when it already ends in one.
std::string join_path(std::string_view directory, std::string_view name);
// The same, built in `path`, whose storage is kept from call to call.
void join_path_into(std::string& path, std::string_view directory, std::string_view name);

}  // namespace renamer
