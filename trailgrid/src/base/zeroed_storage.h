// The large zeroed blocks of an area's lazily made structures (fit maps,
// terrain costs): calloc, whose pages the kernel zeroes as they are first
// touched, so that a structure of a huge area costs only what it uses.
#ifndef TRAILGRID_BASE_ZEROED_STORAGE_H
#define TRAILGRID_BASE_ZEROED_STORAGE_H

#include <cstddef>
#include <cstdint>

// bytes zeroed bytes for std::free; null when memory ran out.
void* ZeroedStorage(std::size_t bytes) noexcept;

// For the tests: the n-th next ZeroedStorage call of the calling thread
// fails (1: the next one); 0 disarms. NB: per thread, so that a test knows
// which of its threads met the failure.
void FailZeroedStorage(std::int32_t n) noexcept;

#endif
