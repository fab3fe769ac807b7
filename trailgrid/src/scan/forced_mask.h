// The forced-neighbour masks of a straight jump, 64 positions of a bitmap
// line at once, under either corner rule: the one copy that the exports'
// scans (strict masks, scan.h) and the optimal search's block scans
// (block_scan.h) both use.
#ifndef TRAILGRID_FORCED_MASK_H
#define TRAILGRID_FORCED_MASK_H

#include <cstdint>

// Cells with a forced neighbour, for a jump towards higher positions: in
// bit i, whether position (first + 63 - i) has one. above and below are the
// neighbouring lines, line the jump's own.
//  corner: a side cell is a wall and the next one along is free, so the
//          diagonal past that wall's corner can only start here (when the
//          cell ahead is free too: else the two walls refuse it);
//  strict: the side cell just behind was a wall and this one is free, so
//          the side cell and the diagonal beyond it can only be reached from
//          here.
template <bool Strict>
[[gnu::always_inline]] inline std::uint64_t ForcedUp(std::uint64_t above, std::uint64_t line, std::uint64_t below) {
    if constexpr (Strict) return ((above >> 1) & ~above) | ((below >> 1) & ~below);
    return ((above & ~(above << 1)) | (below & ~(below << 1))) & ~(line << 1);
}

// The same towards lower positions.
template <bool Strict>
[[gnu::always_inline]] inline std::uint64_t ForcedDown(std::uint64_t above, std::uint64_t line, std::uint64_t below) {
    if constexpr (Strict) return ((above << 1) & ~above) | ((below << 1) & ~below);
    return ((above & ~(above >> 1)) | (below & ~(below >> 1))) & ~(line >> 1);
}

#endif
