#pragma once
// A volume in memory, for proving the rename rules on every kind of volume
// that real ones are: case-sensitive or folding case (keeping the spelling it
// is given, its own upper case, or the old spelling), refusing the no-replace
// flag or hard links, numbering each spelling as another inode (FAT through
// FUSE). Hooks run a racer before and after any primitive call, or make the
// N-th call of a kind fail with a chosen errno; a hook may also throw, as a
// kill at that call. Every entry carries a label (its content), by which a
// test follows it through renames.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/volume.hpp"

enum class Spelling { exact, folds_keeps_given, folds_keeps_upper, folds_keeps_old };

struct VolumeKind {
    const char* name;
    Spelling spelling = Spelling::exact;
    bool no_replace_refused = false;
    bool hard_links_refused = false;
    bool inode_per_spelling = false;
};

// Every kind the rules must hold on, with the real volume each stands for.
const std::vector<VolumeKind>& every_volume_kind();

enum class Call { list, status, rename_no_replace, rename, link, unlink, open };
inline constexpr Call kEveryCall[] = {Call::list,   Call::status, Call::rename_no_replace, Call::rename, Call::link,
                                      Call::unlink, Call::open};
const char* name_of(Call call);

enum class Moment { before, after };

// One primitive call as the rules made it.
struct CallRecord {
    Call call;
    std::string a, b;  // the names it was given; `b` empty for one
    int result = 0;
    bool injected = false;  // failed by the test's choice
    // An open's: what the run's listing said the entry was.
    renamer::ListedKind listed = renamer::ListedKind::other;
};

enum class EntryType { file, folder, symlink };

class FakeVolume final : public renamer::Volume {
public:
    explicit FakeVolume(VolumeKind kind);

    // Set-up, inspection and the racer's own acts: none of these is counted,
    // hooked or journalled. Names stored exactly as given, as another system
    // may have written them.
    void add(const std::string& name, EntryType type, const std::string& label, const std::string& target = "");
    void add_file(const std::string& name, const std::string& label) { add(name, EntryType::file, label); }
    // Removes a name as another process would (any type).
    bool remove(const std::string& name);
    // Whether a lookup by the volume's rules finds `name`.
    bool finds(const std::string& name) const;
    // Whether the volume takes two names for one (folding case).
    bool same_by_its_rule(const std::string& a, const std::string& b) const;
    // The spelling the volume stores for a name given to it.
    std::string stored_spelling(const std::string& given) const;
    // The stored names in listing order, and the label each leads to.
    std::vector<std::string> names() const;
    std::optional<std::string> label_at(const std::string& exact_name) const;
    // Every label with the stored names that lead to it.
    std::map<std::string, std::vector<std::string>> names_by_label() const;

    // Whether the listing tells each entry's kind (a file as a regular file);
    // false for a volume whose listing says nothing of kinds (DT_UNKNOWN).
    bool lists_kinds = true;
    // The racer, run before and after every primitive call.
    std::function<void(FakeVolume&, Moment, const CallRecord&)> racer;
    // The `nth` call (from 1) of `call` fails with `error`, doing nothing.
    void fail(Call call, int nth, int error);
    int calls(Call call) const;
    const std::vector<CallRecord>& journal() const { return journal_; }

    // The labels that a call made by the rules destroyed (a plain rename
    // onto a taken name, an unlink of an entry's last name), each with
    // whether the rules tested the name with the call just before, and the
    // racer acted after that test: the windows the README names.
    struct Loss {
        std::string label;
        Call call;
        bool racer_acted_just_before;
        bool tested_just_before;
    };
    const std::vector<Loss>& losses() const { return losses_; }
    // Plain renames made without a status of the new name answering ENOENT
    // as the call just before, but those onto another spelling of the entry
    // itself.
    int untested_plain_renames() const { return untested_plain_renames_; }

    int list(std::vector<std::string>& names, const std::string* until, std::vector<renamer::ListedKind>* kinds) override;
    int status(const char* name, struct stat& info, renamer::Links links) override;
    int rename_no_replace(const char* from, const char* to) override;
    int rename(const char* from, const char* to) override;
    int link(const char* from, const char* to) override;
    int unlink(const char* name) override;
    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override;
    // The fake's files change only through it, each change moving its time.
    bool change_times_tell_rewrites() override { return true; }

private:
    struct Node {
        int id;
        EntryType type;
        std::string label;
        std::string target;  // a symbolic link's
        long changes = 0;
    };
    // The status of `node`, reached by `name`, as the volume gives it.
    void describe(const Node& node, const char* name, struct stat& info);
    struct Slot {
        std::string name;
        std::shared_ptr<Node> node;
    };

    std::string key_of(const std::string& name) const;
    std::optional<std::size_t> find(const std::string& name) const;
    std::shared_ptr<const Node> resolve(const std::string& name, renamer::Links links) const;
    void note_loss_if_last(const std::shared_ptr<Node>& node, Call call, bool tested);
    // Whether the call before this one was a status of `name`.
    bool tested_just_before(const char* name) const;
    // Runs the racer, counts, and answers the injected failure, if any.
    std::optional<int> begin(Call call, const char* a, const char* b);
    int end(int result);
    int rename_step(const std::string& from, const std::string& to);

    VolumeKind kind_;
    std::vector<Slot> slots_;
    int next_id_ = 1;
    std::map<Call, int> counts_;
    std::map<std::pair<Call, int>, int> failures_;
    std::vector<CallRecord> journal_;
    std::vector<Loss> losses_;
    int untested_plain_renames_ = 0;
    bool racer_acted_ = false;
    bool racer_acted_after_ = false;
    bool in_racer_ = false;
    // The ID3 mode opens files from its reading thread.
    std::recursive_mutex mutex_;
};

// A volume that forwards every call to `volume`, which the test keeps: for a
// Directory that owns its volume.
std::unique_ptr<renamer::Volume> borrowed(renamer::Volume& volume);
