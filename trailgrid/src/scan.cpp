#include "scan.h"

#include <bit>
#include <cstring>

#include "area_view.h"

// Each step loads the same 32 positions of lines L - 1, L and L + 1 and keeps
// one event word: the walls of line L and, from each neighbour line, the free
// cells that have a wall one step behind them. The first set bit of that word
// in walking order is the first event; the bit of line L at the same index
// tells a wall from a forced neighbour.

namespace {

// Four bytes of a line as one big-endian word, the lowest position in bit 31.
// NB: memcpy keeps the load free of alignment and aliasing trouble; the
// compiler turns it and the swap into a single load and bswap.
[[gnu::always_inline]] inline std::uint32_t WordAt(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return word;
}

// NB: unsigned, so that a negative goal position never lies on a stretch.
[[gnu::always_inline]] inline bool OnStretch(std::int32_t low, std::int32_t goalP, std::int32_t high) {
    return static_cast<std::uint32_t>(low) <= static_cast<std::uint32_t>(goalP) &&
           static_cast<std::uint32_t>(goalP) <= static_cast<std::uint32_t>(high);
}

// The walls of line L and all events of one word, both shifted so that the
// start of the word is its bit 0 (backward) or bit 31 (forward).
struct Step {
    std::uint32_t walls;
    std::uint32_t events;
};

// Bit 0 never shows a forced event: the cell behind it is in the word before,
// or is the start, which does not count. The mask drops the bit that the
// shift by one carries past the last valid position.
[[gnu::always_inline]] inline Step BackwardStep(const std::uint8_t* a, std::int64_t stride, std::uint32_t s) {
    const std::uint32_t above = WordAt(a) >> s;
    const std::uint32_t walls = WordAt(a + stride) >> s;
    const std::uint32_t below = WordAt(a + 2 * stride) >> s;
    const std::uint32_t forced = ((((above << 1) & ~above) | ((below << 1) & ~below)) << s) >> s;
    return {walls, forced | walls};
}

[[gnu::always_inline]] inline Step ForwardStep(const std::uint8_t* a, std::int64_t stride, std::uint32_t s) {
    const std::uint32_t above = WordAt(a) << s;
    const std::uint32_t walls = WordAt(a + stride) << s;
    const std::uint32_t below = WordAt(a + 2 * stride) << s;
    const std::uint32_t forced = ((((above >> 1) & ~above) | ((below >> 1) & ~below)) >> s) << s;
    return {walls, forced | walls};
}

}  // namespace

std::int32_t ScanLineBackward(const AreaView& area, std::int32_t p, std::int32_t line, const std::uint8_t* bitmap,
                              std::int32_t goalP, std::int32_t goalLine) {
    const std::int64_t stride = area.BytesPerRow;
    // Bit k of the shifted words holds position p - taken - k; the first word
    // ends with the byte that holds p.
    const std::uint32_t s = 7 - static_cast<std::uint32_t>(p & 7);
    std::int32_t taken = 0;
    const std::uint8_t* a = bitmap + (static_cast<std::int64_t>(line) - 1) * stride + (p >> 3) - 3;
    Step step = BackwardStep(a, stride, s);
    if (step.events == 0) {
        // The next word starts on this word's last position, already examined
        // as a wall; a shift of 7 leaves 24 new positions.
        taken = 31 - static_cast<std::int32_t>(s);
        for (;;) {
            a -= 3;
            step = BackwardStep(a, stride, 7);
            if (step.events != 0) break;
            taken += 24;
        }
    }
    const std::uint32_t walls = step.walls;
    const std::uint32_t events = step.events;
    const int k = std::countr_zero(events);
    if (((walls >> k) & 1) == 0) {
        const std::int32_t jump = p - taken - k + 1;
        return line == goalLine && OnStretch(jump, goalP, p) ? goalP : jump;
    }
    if (taken + k == 0) return area.Side;
    const std::int32_t wall = p - taken - k;
    return line == goalLine && OnStretch(wall, goalP, p) ? goalP : 0;
}

std::int32_t ScanLineForward(const AreaView& area, std::int32_t p, std::int32_t line, const std::uint8_t* bitmap,
                             std::int32_t goalP, std::int32_t goalLine) {
    const std::int64_t stride = area.BytesPerRow;
    // Bit 31 - k of the shifted words holds position p + taken + k; the first
    // word begins with the byte that holds p.
    const std::uint32_t s = static_cast<std::uint32_t>(p & 7);
    std::int32_t taken = 0;
    const std::uint8_t* a = bitmap + (static_cast<std::int64_t>(line) - 1) * stride + (p >> 3);
    Step step = ForwardStep(a, stride, s);
    if (step.events == 0) {
        taken = 31 - static_cast<std::int32_t>(s);
        for (;;) {
            a += 3;
            step = ForwardStep(a, stride, 7);
            if (step.events != 0) break;
            taken += 24;
        }
    }
    const std::uint32_t walls = step.walls;
    const std::uint32_t events = step.events;
    // k = 31 - t: the distance of the first event from position p + taken.
    const int k = std::countl_zero(events);
    if (((walls << k) & 0x80000000u) == 0) {
        const std::int32_t jump = p + taken + k - 1;
        return line == goalLine && OnStretch(p, goalP, jump) ? goalP : jump;
    }
    if (taken + k == 0) return area.Side;
    const std::int32_t wall = p + taken + k;
    return line == goalLine && OnStretch(p, goalP, wall) ? goalP : 0;
}
