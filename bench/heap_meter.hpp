#pragma once
// The peak of live heap bytes during one stretch of work, above the level at
// its start. Every malloc of the process (Qt's, ICU's, TagLib's and operator
// new's alike) is counted by interposing the C allocator, but only while a
// measurement is open, so that timed runs pay nothing but a flag test.
#include <cstddef>

namespace bench {

class HeapPeak {
public:
    HeapPeak();   // starts counting
    ~HeapPeak();  // stops counting
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
    // The highest number of bytes held above the start level so far.
    std::size_t extra_bytes() const;
};

// The process's peak resident size (getrusage ru_maxrss), in bytes.
std::size_t peak_resident_bytes();

}  // namespace bench
