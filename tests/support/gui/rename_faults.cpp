#include "rename_faults.hpp"

#include <cerrno>
#include <csignal>
#include <memory>
#include <thread>

#include "core/fs/volume.hpp"

namespace {

class FaultyRenames final : public renamer::Volume {
public:
    FaultyRenames(std::unique_ptr<renamer::Volume> volume, RenameFaults& faults)
        : v_(std::move(volume)), faults_(faults) {}

    int list(std::vector<std::string>& names, const std::string* until, std::vector<renamer::ListedKind>* kinds) override {
        return v_->list(names, until, kinds);
    }
    int status(const char* name, struct stat& info, renamer::Links links) override {
        return v_->status(name, info, links);
    }
    int rename_no_replace(const char* from, const char* to) override {
        if (faults_.delay.count() > 0) std::this_thread::sleep_for(faults_.delay);
        if (!faults_.refused_source.empty() && faults_.refused_source == from) return EIO;
        const int result = v_->rename_no_replace(from, to);
        if (result == 0)
            for (RenameFaults::SignalAfterRename& s : faults_.signals_after_rename)
                if (--s.nth == 0) std::raise(s.signal);
        return result;
    }
    int rename(const char* from, const char* to) override { return v_->rename(from, to); }
    int link(const char* from, const char* to) override { return v_->link(from, to); }
    int unlink(const char* name) override { return v_->unlink(name); }
    int open_for_reading(const char* name, renamer::ListedKind listed, renamer::OpenedFile& opened,
                         struct stat& info) override {
        return v_->open_for_reading(name, listed, opened, info);
    }
    bool change_times_tell_rewrites() override { return v_->change_times_tell_rewrites(); }

private:
    std::unique_ptr<renamer::Volume> v_;
    RenameFaults& faults_;
};

}  // namespace

renamer::VolumeOpener with_rename_faults(RenameFaults& faults) {
    return [&faults](const std::string& path) {
        return std::make_unique<FaultyRenames>(renamer::open_descriptor_volume(path), faults);
    };
}
