// The octile distance between two cells (walls ignored), kept exact as
// its straight and diagonal steps so that equal distances compare equal
// and unequal ones never round into each other.
#ifndef TRAILGRID_OCTILE_DISTANCE_H
#define TRAILGRID_OCTILE_DISTANCE_H

#include <cstdint>
#include <cstdlib>

struct OctileDistance {
    std::int64_t Straight = 0;
    std::int64_t Diagonal = 0;
    friend bool operator==(const OctileDistance& a, const OctileDistance& b) {
        return a.Straight == b.Straight && a.Diagonal == b.Diagonal;
    }
};

inline OctileDistance OctileBetween(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = std::llabs(x1 - x0);
    const std::int64_t dy = std::llabs(y1 - y0);
    return dx < dy ? OctileDistance{dy - dx, dx} : OctileDistance{dx - dy, dy};
}

// Whether a is shorter than b: the sign of s + d sqrt 2 by integers alone.
// NB: s and d stay below 2^31 for cells of an area, so the squares fit.
inline bool OctileLess(const OctileDistance& a, const OctileDistance& b) {
    const std::int64_t s = a.Straight - b.Straight;
    const std::int64_t d = a.Diagonal - b.Diagonal;
    if (d == 0) return s < 0;
    if (s <= 0 && d < 0) return true;
    if (s >= 0 && d > 0) return false;
    return s > 0 ? s * s < 2 * d * d : s * s > 2 * d * d;
}

// Whether the whole number r exceeds the distance a.
inline bool OctileBelow(const OctileDistance& a, std::int64_t r) { return OctileLess(a, OctileDistance{r, 0}); }

#endif
