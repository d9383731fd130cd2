#pragma once
// The GUI test program stands in front of the C library's renameat2 (Linux),
// so that a test can make a rename fail, or take its time, as a volume might.
#include <chrono>
#include <string>

namespace rename_interposer {

// The full path whose rename fails with EIO; empty for none.
extern std::string refused_source;
// How long every rename waits before it is made.
extern std::chrono::milliseconds delay;

}  // namespace rename_interposer
