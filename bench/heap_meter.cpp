/*
 * Replaces the C allocator's functions with wrappers that hand the work to glibc and keep two
 * process-wide totals: the bytes live since counting began, and the highest value that total has
 * reached. A HeapPeak object zeroes both and switches counting on, and its destructor switches it
 * off. The totals are shared, so only one such object may exist at a time.
 */
#include "heap_meter.hpp"

#include <atomic>
#include <cerrno>
#include <malloc.h>
#include <sys/resource.h>

extern "C" {
// These glibc entry points reach the allocator directly; calling malloc from the wrapper would
// recurse.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> counting{false};
// Signed, because freeing a block allocated before counting began can take it below zero.
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void count_allocated(void* p) {
    if (p == nullptr || !counting.load(std::memory_order_relaxed)) return;
    const long long now = live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                          static_cast<long long>(malloc_usable_size(p));
    // With live at 100, a block of 24 usable bytes gives 124 and lifts a peak of 110 to 124. A
    // failed exchange reloads seen, so the loop also ends once another thread has stored a higher
    // peak.
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void count_released(void* p) {
    if (p == nullptr || !counting.load(std::memory_order_relaxed)) return;
    live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    count_allocated(p);
    return p;
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    count_allocated(p);
    return p;
}

void* realloc(void* old, size_t size) {
    // The old size must be taken off first, since the block may be gone after the call.
    count_released(old);
    void* p = __libc_realloc(old, size);
    // A failed realloc leaves the old block in place.
    count_allocated(p != nullptr || size == 0 ? p : old);
    return p;
}

void free(void* p) {
    count_released(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    count_allocated(p);
    return p;
}

// Counted once, inside memalign.
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    // With 8-byte pointers, 4 fails the first test; 24 passes it but fails the second, as 24 & 23
    // is 16. Errors are returned and leave the result untouched.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *result = p;
    return 0;
}

void* valloc(size_t size) {
    void* p = __libc_valloc(size);
    count_allocated(p);
    return p;
}

void* pvalloc(size_t size) {
    void* p = __libc_pvalloc(size);
    count_allocated(p);
    return p;
}

}  // extern "C"

namespace bench {

HeapPeak::HeapPeak() {
    live.store(0);
    peak.store(0);
    // Switched on last, so that counting starts from zeroed totals.
    counting.store(true);
}

HeapPeak::~HeapPeak() { counting.store(false); }

// The peak starts at zero and only rises, so the cast never meets a negative number.
std::size_t HeapPeak::extra_bytes() const { return static_cast<std::size_t>(peak.load()); }

std::size_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB: 2048 becomes 2097152 bytes. It covers the process's whole life,
    // so it never falls.
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace bench
