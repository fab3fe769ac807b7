// Replaces the whole operator new / delete family so that a test can make
// allocations fail, or act when one happens: a path list's storage is the
// only thing a search gets from operator new, so this reaches exactly the
// list's growth. Include it in one source file of a test program.
#ifndef TRAILGRID_TESTS_FAILING_NEW_H
#define TRAILGRID_TESTS_FAILING_NEW_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// n > 0: the n-th next allocation fails, once. Atomic, since a batch call
// allocates on threads of its own.
inline std::atomic<std::int32_t> allocationsBeforeFailure{0};
// n > 0: the n-th next allocation of the calling thread fails, once. NB:
// per thread, so that a test of many threads knows which of them failed.
inline thread_local std::int32_t threadAllocationsBeforeFailure = 0;
// While set, every allocation fails.
inline std::atomic<bool> refuseAllAllocations{false};
// While set, called at every allocation.
inline std::atomic<void (*)()> onAllocation{nullptr};

namespace failing_new {

inline void* Allocate(std::size_t size) noexcept {
    if (void (*act)() = onAllocation.load()) act();
    if (refuseAllAllocations) return nullptr;
    if (threadAllocationsBeforeFailure > 0 && --threadAllocationsBeforeFailure == 0) return nullptr;
    std::int32_t n = allocationsBeforeFailure.load();
    while (n > 0 && !allocationsBeforeFailure.compare_exchange_weak(n, n - 1)) {
    }
    if (n == 1) return nullptr;
    return std::malloc(size ? size : 1);
}

inline void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace failing_new

void* operator new(std::size_t size) { return failing_new::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return failing_new::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return failing_new::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return failing_new::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
