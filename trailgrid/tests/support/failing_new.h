// Replaces the whole operator new / delete family so that a test can make
// allocations fail: a path list's storage is the only thing a search gets
// from operator new, so this makes exactly the list's growth fail. Include
// it in one source file of a test program.
#ifndef TRAILGRID_TESTS_FAILING_NEW_H
#define TRAILGRID_TESTS_FAILING_NEW_H

#include <cstdint>
#include <cstdlib>
#include <new>

// n > 0: the n-th next allocation fails, once.
inline std::int32_t allocationsBeforeFailure = 0;
// While set, every allocation fails.
inline bool refuseAllAllocations = false;

namespace failing_new {

inline void* Allocate(std::size_t size) noexcept {
    if (refuseAllAllocations) return nullptr;
    if (allocationsBeforeFailure > 0 && --allocationsBeforeFailure == 0) return nullptr;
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
