#pragma once
// Faults of a run's renames, made by a volume laid over the program's own
// (DescriptorVolume): the window takes it as the way it opens a run's
// volume, so that everything else about the run is real. A rename with the
// no-replace flag, the one every rename of a run starts with, can be
// refused, slowed down, or followed by a signal as if one came from outside
// at that moment.
#include <chrono>
#include <string>
#include <vector>

#include "core/fs/directory.hpp"

struct RenameFaults {
    // The entry of the run's directory whose rename fails with EIO, doing
    // nothing; empty for none.
    std::string refused_source;
    // How long every rename waits before it is made.
    std::chrono::milliseconds delay{0};
    // Signals raised right after a rename is made: each after the `nth`
    // rename from when it is set.
    struct SignalAfterRename {
        int signal;
        int nth;
    };
    std::vector<SignalAfterRename> signals_after_rename;
};

// Opens each run's directory as the program does, with `faults` (which must
// outlive the volumes opened) acting on its renames.
renamer::VolumeOpener with_rename_faults(RenameFaults& faults);
