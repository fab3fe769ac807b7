// Counts what the whole program allocates, the components' and operator
// new's allocations included: the calls made while counting is on, and the
// blocks live at any moment. The program's own allocation functions take
// the place of the C library's, which they call. Include it in one source
// file of a program. NB: the sanitizers bring allocators of their own, so a
// sanitizer build leaves the C library's in place, counts nothing and
// Counting() reports false.
#ifndef TRAILGRID_TESTS_COUNTING_MALLOC_H
#define TRAILGRID_TESTS_COUNTING_MALLOC_H

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline std::atomic<bool> countAllocations{false};
// Calls of the allocation functions while countAllocations is on.
inline std::atomic<long> allocations{0};
// Blocks handed out and not yet given back; atomic, since batch calls
// allocate on threads of their own.
inline std::atomic<std::int64_t> liveBlocks{0};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

inline void* CountedBlock(void* block) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (block) liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

extern "C" {

#define TRAILGRID_TEST_EXPORT __attribute__((visibility("default")))

TRAILGRID_TEST_EXPORT void* malloc(std::size_t size) { return CountedBlock(__libc_malloc(size)); }
TRAILGRID_TEST_EXPORT void* calloc(std::size_t count, std::size_t size) {
    return CountedBlock(__libc_calloc(count, size));
}
TRAILGRID_TEST_EXPORT void* memalign(std::size_t alignment, std::size_t size) {
    return CountedBlock(__libc_memalign(alignment, size));
}
TRAILGRID_TEST_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}
TRAILGRID_TEST_EXPORT void* valloc(std::size_t size) { return CountedBlock(__libc_valloc(size)); }
TRAILGRID_TEST_EXPORT void* pvalloc(std::size_t size) { return CountedBlock(__libc_pvalloc(size)); }

TRAILGRID_TEST_EXPORT int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

TRAILGRID_TEST_EXPORT void* realloc(void* block, std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    void* moved = __libc_realloc(block, size);
    if (!block && moved) liveBlocks.fetch_add(1, std::memory_order_relaxed);
    // A size of 0 frees the block and gives null.
    if (block && size == 0 && !moved) liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    return moved;
}

TRAILGRID_TEST_EXPORT void free(void* block) {
    if (block) liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(block);
}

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

// Whether operator new reaches this program's malloc as well: false under
// valgrind, which replaces operator new even where it leaves malloc be.
inline bool CountingNew() {
    const long before = allocations.load();
    countAllocations = true;
    void* block = ::operator new(16);
    countAllocations = false;
    ::operator delete(block);
    return allocations.load() == before + 1;
}

#endif
