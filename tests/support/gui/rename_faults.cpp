/*
 * Lays a forwarding volume over the real one and disturbs its no-replace renames alone. The faults
 * are held by reference, so a change made between calls counts at the next one.
 */
#include "rename_faults.hpp"

#include <cerrno>
#include <csignal>
#include <memory>
#include <thread>

#include "core/fs/volume.hpp"
#include "forwarding_volume.hpp"

namespace {

class FaultyRenames final : public ForwardingVolume {
public:
    FaultyRenames(std::unique_ptr<renamer::Volume> volume, RenameFaults& faults)
        : ForwardingVolume(std::move(volume)), faults_(faults) {}

    // A refused rename still waits out the delay, but counts towards no signal. With `nth` at 2,
    // two successes take it to 0 and raise the signal; below 0 it stays silent.
    int rename_no_replace(const char* from, const char* to) override {
        if (faults_.delay.count() > 0) std::this_thread::sleep_for(faults_.delay);
        if (!faults_.refused_source.empty() && faults_.refused_source == from) return EIO;
        const int result = ForwardingVolume::rename_no_replace(from, to);
        if (result == 0)
            for (RenameFaults::SignalAfterRename& s : faults_.signals_after_rename)
                if (--s.nth == 0) std::raise(s.signal);
        return result;
    }

private:
    RenameFaults& faults_;
};

}  // namespace

renamer::VolumeOpener with_rename_faults(RenameFaults& faults) {
    return [&faults](const std::string& path) {
        return std::make_unique<FaultyRenames>(renamer::open_descriptor_volume(path), faults);
    };
}
