#pragma once
// The GUI test program stands in front of the C library's renameat2 (Linux),
// so that a test can make a rename fail, or take its time, as a volume might.
#include <chrono>
#include <string>
#include <vector>

namespace rename_interposer {

// The full path whose rename fails with EIO; empty for none.
extern std::string refused_source;
// How long every rename waits before it is made.
extern std::chrono::milliseconds delay;
// Signals raised right after a rename is made, as if sent at that moment
// from outside: each after the `nth` rename from now.
struct SignalAfterRename {
    int signal;
    int nth;
};
extern std::vector<SignalAfterRename> signals_after_rename;

}  // namespace rename_interposer
