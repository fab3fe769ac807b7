// Counts the calls of malloc, calloc and realloc that the whole program
// makes while counting is on, the components' and operator new's included:
// the program's own definitions take the place of the C library's, which
// they call. Include it in one source file of a test program. NB: the
// sanitizers bring allocators of their own, so a sanitizer build leaves the
// C library's in place and Counting() reports false.
#ifndef TRAILGRID_TESTS_COUNTING_MALLOC_H
#define TRAILGRID_TESTS_COUNTING_MALLOC_H

#include <atomic>
#include <cstddef>
#include <cstdlib>

inline std::atomic<bool> countAllocations{false};
inline std::atomic<long> allocations{0};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

#define TRAILGRID_TEST_EXPORT __attribute__((visibility("default")))

TRAILGRID_TEST_EXPORT void* malloc(std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

TRAILGRID_TEST_EXPORT void* calloc(std::size_t count, std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

TRAILGRID_TEST_EXPORT void* realloc(void* block, std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

TRAILGRID_TEST_EXPORT void free(void* block) { __libc_free(block); }

#undef TRAILGRID_TEST_EXPORT
}  // extern "C"

#endif

// Whether a malloc of this program is counted: false under a sanitizer, or
// under a tool that puts its own malloc in place of the program's.
inline bool Counting() {
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    const long before = allocations.load();
    countAllocations = true;
    void* block = allocate(16);
    countAllocations = false;
    std::free(block);
    return allocations.load() == before + 1;
}

#endif
