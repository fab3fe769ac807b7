// The one way the scans, the searches and the region labels read a bitmap:
// eight bytes of a line as one big-endian word.
#ifndef TRAILGRID_LINE_WORD_H
#define TRAILGRID_LINE_WORD_H

#include <bit>
#include <cstdint>
#include <cstring>

// The eight bytes from bytes on, the lowest position in bit 63.
// NB: memcpy keeps the load free of alignment and aliasing trouble; the
// compiler turns it and the swap into a single load and bswap (or movbe).
[[gnu::always_inline]] inline std::uint64_t LineWordAt(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

#endif
