// Areas from a caller's rows of bytes or of bits.
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "area/area.h"
#include "area/bulk_edit.h"
#include "maps/map_area.h"

namespace trailgrid {
namespace {

constexpr std::int64_t BytesForCells(std::int64_t cells) { return (cells + 7) / 8; }

// Zero bytes on either side of a row of packed bits: the most that a word
// load reaches past it.
constexpr std::int64_t RowSlack = 9;

// Whether rows that lie stride bytes apart can be reached with 64-bit
// offsets: the last row begins (height - 1) * stride bytes in.
bool StrideFits(std::int64_t stride, std::int64_t height) {
    return height <= 1 || stride <= std::numeric_limits<std::int64_t>::max() / (height - 1);
}

// Eight cell bytes as one byte of bits in the library's order: the first
// cell in bit 7, a wall for any byte but 0.
std::uint8_t PackEight(const std::uint8_t* cells) {
    std::uint64_t word;
    std::memcpy(&word, cells, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    // NB: bit 7 of each byte says "non-zero"; no carry crosses a byte.
    const std::uint64_t nonZero = (((word & Low7) + Low7) | word) & ~Low7;
    // Gathers bit 8k (cell k) into bit 63 - k.
    return static_cast<std::uint8_t>(((nonZero >> 7) * 0x8040201008040201ull) >> 56);
}

void PackRow(const std::uint8_t* cells, std::int64_t width, std::uint8_t* bits) {
    std::int64_t x = 0;
    for (; x + 8 <= width; x += 8) bits[x >> 3] = PackEight(cells + x);
    if (x < width) {
        std::uint8_t last = 0;
        for (std::int64_t i = 0; x + i < width; ++i)
            if (cells[x + i] != 0) last |= static_cast<std::uint8_t>(0x80u >> i);
        bits[x >> 3] = last;
    }
}

MapResult OutOfMemory() { return Refusal(MapStatus::OutOfMemory, "no memory for the map's rows"); }

}  // namespace

MapResult AreaFromBytes(const std::uint8_t* cells, std::int64_t width, std::int64_t height,
                        std::int64_t rowStride) {
    try {
        if (auto refused = SizeRefusal(width, height)) return std::move(*refused);
        if (!cells) return Refusal(MapStatus::NullCells, "the map's cells are a null pointer");
        if (rowStride < width)
            return Refusal(MapStatus::ShortRows, "the row stride " + std::to_string(rowStride) +
                                                     " is less than the width " + std::to_string(width));
        if (!StrideFits(rowStride, height))
            return Refusal(MapStatus::TooLarge, "the row stride " + std::to_string(rowStride) +
                                                    " is too large for " + std::to_string(height) + " rows");
        MapPlacement where;
        MapResult refusal;
        TrailgridArea* area = StartMapArea(width, height, where, refusal);
        if (!area) return refusal;
        // NB: the row buffer after the area, so that a map too large for
        // memory fails on the area alone; the area goes again if it fails.
        // Spare bytes on both sides let every word of a row load whole.
        const std::int64_t rowBytes = BytesForCells(width);
        std::vector<std::uint8_t> bits;
        try {
            bits.resize(static_cast<std::size_t>(rowBytes + 2 * RowSlack));
        } catch (const std::bad_alloc&) {
            DeleteArea(area);
            throw;
        }
        std::uint8_t* row = bits.data() + RowSlack;
        for (std::int64_t y = 0; y < height; ++y) {
            PackRow(cells + y * rowStride, width, row);
            CopyRowBits(*area, y + where.Offset, where.Offset, where.Offset + width, row, RowSlack,
                        rowBytes + RowSlack, 0);
        }
        return FinishMapArea(area, where);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

MapResult AreaFromBits(const std::uint8_t* bits, std::int64_t width, std::int64_t height,
                       std::int64_t bytesPerRow) {
    try {
        if (auto refused = SizeRefusal(width, height)) return std::move(*refused);
        if (!bits) return Refusal(MapStatus::NullCells, "the map's bits are a null pointer");
        const std::int64_t rowBytes = BytesForCells(width);
        if (bytesPerRow < rowBytes)
            return Refusal(MapStatus::ShortRows, std::to_string(bytesPerRow) + " bytes per row cannot hold a width of " +
                                                     std::to_string(width) + " cells");
        if (!StrideFits(bytesPerRow, height))
            return Refusal(MapStatus::TooLarge, std::to_string(bytesPerRow) + " bytes per row are too many for " +
                                                    std::to_string(height) + " rows");
        MapPlacement where;
        MapResult refusal;
        TrailgridArea* area = StartMapArea(width, height, where, refusal);
        if (!area) return refusal;
        const std::int64_t total = (height - 1) * bytesPerRow + rowBytes;
        for (std::int64_t y = 0; y < height; ++y)
            CopyRowBits(*area, y + where.Offset, where.Offset, where.Offset + width, bits + y * bytesPerRow,
                        y * bytesPerRow, total - y * bytesPerRow, 0);
        return FinishMapArea(area, where);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

}  // namespace trailgrid
