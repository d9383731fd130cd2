/*
 * Simulates one folder in memory, with the naming rules of a chosen kind of volume, so that
 * renaming can be tested against failures and races. Slots are names, each pointing to a shared
 * node that stands for the file itself, so two slots with one node are hard links. Each volume
 * call takes the lock, passes through begin(), works on the slots and leaves through end(); these
 * two keep the journal, inject failures and let the racer act. When a call takes away a node's
 * last name, a loss is recorded. Results are 0 or an errno value.
 */
#include "fake_volume.hpp"

#include <cerrno>

#include "core/names/case_mapping.hpp"

const std::vector<VolumeKind>& every_volume_kind() {
    // After the spelling rule come, in order, whether a rename without replacing is refused,
    // whether hard links are refused, and whether each spelling gets its own inode number.
    static const std::vector<VolumeKind> kinds = {
        // ext4, tmpfs
        {"exact", Spelling::exact},
        // a FUSE pass-through that refuses rename flags
        {"exact_no_flag", Spelling::exact, true},
        // a FUSE volume with neither the flag nor hard links
        {"exact_no_flag_no_links", Spelling::exact, true, true},
        // ext4 with casefold, ntfs3
        {"folds_keeps_given", Spelling::folds_keeps_given},
        // exFAT and FAT through FUSE
        {"fat_through_fuse", Spelling::folds_keeps_given, true, true, true},
        // a volume that stores every new name in upper case
        {"folds_keeps_upper", Spelling::folds_keeps_upper, true},
        // Linux's vfat: a rename to another spelling of the same entry does nothing
        {"folds_keeps_old", Spelling::folds_keeps_old, true},
        {"folds_keeps_old_no_links", Spelling::folds_keeps_old, true, true},
    };
    return kinds;
}

const char* name_of(Call call) {
    switch (call) {
    case Call::list:
        return "list";
    case Call::status:
        return "status";
    case Call::rename_no_replace:
        return "rename_no_replace";
    case Call::rename:
        return "rename";
    case Call::link:
        return "link";
    case Call::unlink:
        return "unlink";
    case Call::open:
        return "open";
    }
    // Reached for a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new call lacks its name.
    return "?";
}

FakeVolume::FakeVolume(VolumeKind kind) : kind_(kind) {}

// Two names mean the same entry exactly when their keys are equal. Lookups go through this key,
// while the slots keep the spelling to be shown.
std::string FakeVolume::key_of(const std::string& name) const {
    // Upper case folds σ and ς together, as a case-insensitive volume does.
    return kind_.spelling == Spelling::exact ? name : renamer::name_in_case(name, renamer::LetterCase::upper);
}

// Applied to names that rename and link create; add() stores its name just as given.
std::string FakeVolume::stored_spelling(const std::string& given) const {
    return kind_.spelling == Spelling::folds_keeps_upper ? renamer::name_in_case(given, renamer::LetterCase::upper)
                                                         : given;
}

// The index holds until a slot is erased, which shifts those after it.
std::optional<std::size_t> FakeVolume::find(const std::string& name) const {
    const std::string key = key_of(name);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (key_of(slots_[i].name) == key) return i;
    return std::nullopt;
}

// Link targets are looked up as names in this same folder. The limit of eight lookups ends a loop
// of links, which then gives null just as a dangling link does, and callers turn null into ENOENT.
std::shared_ptr<const FakeVolume::Node> FakeVolume::resolve(const std::string& name, renamer::Links links) const {
    std::string at = name;
    for (int hops = 0; hops < 8; ++hops) {
        const auto slot = find(at);
        if (!slot) return nullptr;
        const std::shared_ptr<const Node> node = slots_[*slot].node;
        if (node->type != EntryType::symlink || links == renamer::Links::not_followed) return node;
        at = node->target;
    }
    return nullptr;
}

// Each entry gets a fresh node id, and a name already present is not checked for. Setting the
// racer flag matters during a call; begin() overwrites it, so entries added while setting up a
// test do not count as a racer's.
void FakeVolume::add(const std::string& name, EntryType type, const std::string& label, const std::string& target) {
    slots_.push_back({name, std::make_shared<Node>(Node{next_id_++, type, label, target, 0})});
    racer_acted_ = true;
}

// Nothing goes into the losses here, since this removal is not one of the volume's calls.
bool FakeVolume::remove(const std::string& name) {
    const auto slot = find(name);
    if (!slot) return false;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*slot));
    racer_acted_ = true;
    return true;
}

bool FakeVolume::finds(const std::string& name) const { return find(name).has_value(); }

bool FakeVolume::same_by_its_rule(const std::string& a, const std::string& b) const { return key_of(a) == key_of(b); }

std::vector<std::string> FakeVolume::names() const {
    std::vector<std::string> names;
    for (const Slot& slot : slots_) names.push_back(slot.name);
    return names;
}

// Compares the exact spelling, not the key, so a test can tell which spelling a folding volume has
// kept.
std::optional<std::string> FakeVolume::label_at(const std::string& exact_name) const {
    for (const Slot& slot : slots_)
        if (slot.name == exact_name) return slot.node->label;
    return std::nullopt;
}

// A file with two hard links shows both names under its label, and a file without any name is
// missing from the map.
std::map<std::string, std::vector<std::string>> FakeVolume::names_by_label() const {
    std::map<std::string, std::vector<std::string>> by_label;
    for (const Slot& slot : slots_) by_label[slot.node->label].push_back(slot.name);
    return by_label;
}

// Calls of each kind are counted from 1: fail(Call::rename, 2, EIO) makes the second rename fail.
// Setting the same place again replaces the error.
void FakeVolume::fail(Call call, int nth, int error) { failures_[{call, nth}] = error; }

int FakeVolume::calls(Call call) const {
    const auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

// Gives the error to inject, or nothing when the call is to go ahead. The racer runs before the
// call is counted and its failure looked up, so a failure that it sets for this very call still
// takes effect.
std::optional<int> FakeVolume::begin(Call call, const char* a, const char* b) {
    journal_.push_back({call, a, b ? b : ""});
    // What the racer did after the call before is done just before this one.
    racer_acted_ = racer_acted_after_;
    racer_acted_after_ = false;
    if (racer) {
        in_racer_ = true;
        racer(*this, Moment::before, journal_.back());
        in_racer_ = false;
    }
    // Calls that are made to fail are counted too, so the numbering does not depend on their
    // outcome.
    const int nth = ++counts_[call];
    const auto failure = failures_.find({call, nth});
    if (failure == failures_.end()) return std::nullopt;
    journal_.back().injected = true;
    return failure->second;
}

int FakeVolume::end(int result) {
    // The record is copied: the racer may add to the volume, not the journal.
    CallRecord& record = journal_.back();
    record.result = result;
    if (racer) {
        const CallRecord done = record;
        // What the racer does from here on belongs to the next call. It is caught in
        // racer_acted_after_, which begin() takes over, and the flag for the finished call gets
        // its old value back.
        const bool acted_before = racer_acted_;
        racer_acted_ = false;
        racer(*this, Moment::after, done);
        racer_acted_after_ = racer_acted_;
        racer_acted_ = acted_before;
    }
    return result;
}

// Nodes are compared by identity, so another file with the same label does not hide a loss. The
// record also says whether the racer had acted and whether a status call came just before, which
// helps to tell a lost race from a missing test.
void FakeVolume::note_loss_if_last(const std::shared_ptr<Node>& node, Call call, bool tested) {
    // Called with the slot already gone: a node held by no slot is lost.
    for (const Slot& slot : slots_)
        if (slot.node == node) return;
    losses_.push_back({node->label, call, racer_acted_, tested});
}

// Asks for a status call on the same spelling directly before this one; its result is not looked
// at.
bool FakeVolume::tested_just_before(const char* name) const {
    // The journal's last record is this call's own.
    return journal_.size() >= 2 && journal_[journal_.size() - 2].call == Call::status &&
           journal_[journal_.size() - 2].a == name;
}

// Names are appended in slot order, and kinds, where wanted, grows in step with them. An injected
// failure returns before anything is added.
int FakeVolume::list(std::vector<std::string>& listed, const std::string* until, std::vector<renamer::ListedKind>* kinds) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (const auto injected = begin(Call::list, ".", nullptr)) return end(*injected);
    for (const Slot& slot : slots_) {
        listed.push_back(slot.name);
        if (kinds != nullptr)
            kinds->push_back(lists_kinds && slot.node->type == EntryType::file ? renamer::ListedKind::regular_file
                                                                               : renamer::ListedKind::other);
        // The name searched for is itself listed before the loop stops, and it must match the
        // stored spelling exactly.
        if (until != nullptr && slot.name == *until) break;
    }
    return end(0);
}

// On an error info is left as it was.
int FakeVolume::status(const char* name, struct stat& info, renamer::Links links) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (const auto injected = begin(Call::status, name, nullptr)) return end(*injected);
    const std::shared_ptr<const Node> node = resolve(name, links);
    if (node == nullptr) return end(ENOENT);
    describe(*node, name, info);
    return end(0);
}

void FakeVolume::describe(const Node& node_ref, const char* name, struct stat& info) {
    const Node* node = &node_ref;
    info = {};
    info.st_dev = 1;
    // FAT through FUSE numbers each spelling of one file as another inode.
    info.st_ino = kind_.inode_per_spelling
                      ? static_cast<ino_t>(node->id) * 1000003u + std::hash<std::string>{}(name) % 1000003u
                      : static_cast<ino_t>(node->id);
    info.st_mode = node->type == EntryType::folder    ? S_IFDIR | 0755
                   : node->type == EntryType::symlink ? S_IFLNK | 0777
                                                      : S_IFREG | 0644;
    // The label doubles as the file's content, so its length is the size.
    info.st_size = static_cast<off_t>(node->label.size());
    info.st_nlink = 1;
    // A count of changes stands in for a clock, so a counted change moves the time by a whole
    // second however fast the test runs.
    info.st_ctim.tv_sec = node->changes;
}

// A rename by the volume's rules, replacing what the new name holds.
int FakeVolume::rename_step(const std::string& from, const std::string& to) {
    // Does no journalling of its own: the callers wrap it in begin() and end().
    const auto source = find(from);
    if (!source) return ENOENT;
    const auto target = find(to);
    if (target && *target == *source) {
        // The same entry under another spelling of a folding volume.
        if (kind_.spelling == Spelling::folds_keeps_old) return 0;
        slots_[*source].name = stored_spelling(to);
        ++slots_[*source].node->changes;
        return 0;
    }
    // As POSIX has it, such a rename succeeds, does nothing and leaves both names.
    if (target && slots_[*target].node == slots_[*source].node) return 0;  // two links of one file
    if (target) {
        const bool folder_source = slots_[*source].node->type == EntryType::folder;
        const bool folder_target = slots_[*target].node->type == EntryType::folder;
        // A file cannot replace a folder (EISDIR), nor a folder a file (ENOTDIR). Symlinks count
        // with the files.
        if (folder_source != folder_target) return folder_target ? EISDIR : ENOTDIR;
        // This pointer keeps the replaced node alive once its slot is gone, for the loss check.
        const std::shared_ptr<Node> replaced = slots_[*target].node;
        // The source must be renamed before the erase, which may shift its index.
        slots_[*source].name = stored_spelling(to);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*target));
        note_loss_if_last(replaced, Call::rename, tested_just_before(to.c_str()));
        return 0;
    }
    slots_[*source].name = stored_spelling(to);
    ++slots_[*source].node->changes;
    return 0;
}

int FakeVolume::rename_no_replace(const char* from, const char* to) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (const auto injected = begin(Call::rename_no_replace, from, to)) return end(*injected);
    // The refusal comes before any look at the names, so it is the same whether or not they exist.
    if (kind_.no_replace_refused) return end(EINVAL);
    if (!find(from)) return end(ENOENT);
    // On a folding volume another spelling of the source counts as taken too, so "a" to "A" gives
    // EEXIST.
    if (find(to)) return end(EEXIST);
    return end(rename_step(from, to));
}

int FakeVolume::rename(const char* from, const char* to) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    // Whether the rules tested the new name just before, as they must.
    const bool tested = !journal_.empty() && journal_.back().call == Call::status && journal_.back().a == to &&
                        journal_.back().result == ENOENT;
    // Onto another spelling of the entry itself, a rename replaces nothing.
    const auto source = find(from);
    // Compares slots, not nodes: another spelling of the entry lands on the same slot, a second
    // hard link does not. This and the test above must come before begin(), which adds this call's
    // own record and lets the racer change the slots.
    const bool onto_itself = source && find(to) == source;
    // Counted even if the rename then fails, since the caller has already broken the rule by
    // asking.
    if (!tested && !onto_itself) ++untested_plain_renames_;
    if (const auto injected = begin(Call::rename, from, to)) return end(*injected);
    return end(rename_step(from, to));
}

int FakeVolume::link(const char* from, const char* to) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (const auto injected = begin(Call::link, from, to)) return end(*injected);
    if (kind_.hard_links_refused) return end(EPERM);
    const auto source = find(from);
    if (!source) return end(ENOENT);
    // Folders cannot have hard links. A symlink is not followed: the new name leads to the link
    // itself.
    if (slots_[*source].node->type == EntryType::folder) return end(EPERM);
    if (find(to)) return end(EEXIST);
    // Both slots now share one node, so removing either name is no loss while the other stays.
    slots_.push_back({stored_spelling(to), slots_[*source].node});
    ++slots_.back().node->changes;
    return end(0);
}

int FakeVolume::unlink(const char* name) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (const auto injected = begin(Call::unlink, name, nullptr)) return end(*injected);
    const auto slot = find(name);
    if (!slot) return end(ENOENT);
    if (slots_[*slot].node->type == EntryType::folder) return end(EISDIR);
    // Holds the node past the erase, so that it can still be changed and checked for a loss.
    const std::shared_ptr<Node> node = slots_[*slot].node;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*slot));
    ++node->changes;
    note_loss_if_last(node, Call::unlink, tested_just_before(name));
    return end(0);
}

int FakeVolume::open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                                 struct stat& info) {
    const std::lock_guard<std::recursive_mutex> hold(mutex_);
    // Either way of opening ends at what the name leads to now: a direct open
    // refused by a link goes the located way.
    const auto injected = begin(Call::open, name, nullptr);
    // begin() does not take the listed kind, so it is added to the record here, ahead of the
    // return, and failed calls carry it as well.
    journal_.back().listed = listed;
    if (injected) return end(*injected);
    const std::shared_ptr<const Node> node = resolve(name, renamer::Links::followed);
    if (node == nullptr) return end(ENOENT);
    // What is not a regular file is described, never opened.
    if (node->type != EntryType::file) {
        describe(*node, name, info);
        // Success without an opened file: the caller has to look at the type in info before
        // reading.
        return end(0);
    }
    // The label is the content, read where it lies; the node stays while
    // the file is open, as a file removed while open stays readable.
    opened.open(std::make_shared<renamer::MemoryBytes>(node->label, node));
    describe(*node, name, info);
    return end(0);
}

namespace {

// Forwards each call to a volume it does not own, for code that wants to own its volume through a
// unique_ptr.
class BorrowedVolume final : public renamer::Volume {
public:
    explicit BorrowedVolume(renamer::Volume& volume) : v_(volume) {}
    int list(std::vector<std::string>& names, const std::string* until, std::vector<renamer::ListedKind>* kinds) override {
        return v_.list(names, until, kinds);
    }
    int status(const char* name, struct stat& info, renamer::Links links) override {
        return v_.status(name, info, links);
    }
    int rename_no_replace(const char* from, const char* to) override { return v_.rename_no_replace(from, to); }
    int rename(const char* from, const char* to) override { return v_.rename(from, to); }
    int link(const char* from, const char* to) override { return v_.link(from, to); }
    int unlink(const char* name) override { return v_.unlink(name); }
    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override {
        return v_.open_for_reading(name, listed, opened, info);
    }
    bool change_times_tell_rewrites() override { return v_.change_times_tell_rewrites(); }

private:
    renamer::Volume& v_;
};

}  // namespace

// Destroying the result leaves the volume intact, so a test can still look at its names and
// journal afterwards. The volume must outlive the result.
std::unique_ptr<renamer::Volume> borrowed(renamer::Volume& volume) { return std::make_unique<BorrowedVolume>(volume); }
