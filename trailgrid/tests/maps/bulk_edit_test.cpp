#include "area/bulk_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "area/area.h"
#include "area/region_labels.h"
#include "checks/grid.h"
#include "checks/owned_area.h"
#include "checks/regions.h"
#include "support/message_recorder.h"
#include "support/random_area.h"
#include "trailgrid/maps.h"

namespace {

using trailgrid::EditResult;

enum class Kind { Add, Delete, Place };

// One bulk edit and its bitmap (for Place), exactly as large as the bytes
// PlaceWalls may read, so that a read past it shows under AddressSanitizer.
struct Edit {
    Kind kind;
    std::int32_t x, y;
    std::int64_t width, height;
    std::int64_t bytesPerRow = 0;
    std::vector<std::uint8_t> bits;

    bool Bit(std::int64_t i, std::int64_t j) const {
        return (bits[static_cast<std::size_t>(j * bytesPerRow + i / 8)] >> (7 - i % 8)) & 1;
    }

    std::string Describe() const {
        std::ostringstream out;
        out << (kind == Kind::Add ? "AddWalls" : kind == Kind::Delete ? "DeleteWalls" : "PlaceWalls") << " at (" << x
            << ", " << y << "), " << width << " x " << height;
        return out.str();
    }
};

EditResult Apply(AreaHandle area, const Edit& e) {
    switch (e.kind) {
        case Kind::Add: return trailgrid::AddWalls(area, e.x, e.y, e.width, e.height);
        case Kind::Delete: return trailgrid::DeleteWalls(area, e.x, e.y, e.width, e.height);
        case Kind::Place: break;
    }
    return trailgrid::PlaceWalls(area, e.x, e.y, e.bits.empty() ? nullptr : e.bits.data(), e.width, e.height,
                                 e.bytesPerRow);
}

// The same edit one cell at a time, the ring left as it is; returns what the
// bulk edit must answer.
EditResult ApplyCellByCell(AreaHandle area, const Edit& e) {
    const std::int32_t side = area->Side;
    std::int64_t inside = 0;
    for (std::int64_t j = 0; j < std::max<std::int64_t>(e.height, 0); ++j)
        for (std::int64_t i = 0; i < std::max<std::int64_t>(e.width, 0); ++i) {
            const std::int64_t x = e.x + i, y = e.y + j;
            if (x < 0 || y < 0 || x >= side || y >= side) continue;
            ++inside;
            if (x == 0 || y == 0 || x == side - 1 || y == side - 1) continue;
            const bool wall = e.kind == Kind::Add || (e.kind == Kind::Place && e.Bit(i, j));
            const auto cx = static_cast<std::int32_t>(x), cy = static_cast<std::int32_t>(y);
            if (wall) AddWall(cx, cy, area); else DeleteWall(cx, cy, area);
        }
    const std::int64_t all = std::max<std::int64_t>(e.width, 0) * std::max<std::int64_t>(e.height, 0);
    return inside == 0 ? EditResult::Outside : inside == all ? EditResult::Edited : EditResult::Clipped;
}

// A rectangle that may stick out of the area on any side, or miss it.
Edit RandomEdit(std::int32_t side, std::mt19937& random) {
    std::uniform_int_distribution<std::int32_t> corner(-side / 2, side + side / 4);
    std::uniform_int_distribution<std::int64_t> size(0, side + 3);
    Edit e;
    e.kind = static_cast<Kind>(random() % 3);
    e.x = corner(random);
    e.y = corner(random);
    e.width = size(random);
    e.height = size(random);
    if (random() % 4 == 0) e.width = std::min<std::int64_t>(e.width, 9);  // narrow: inside one or two bytes
    if (e.kind == Kind::Place && e.width > 0 && e.height > 0) {
        const std::int64_t rowBytes = (e.width + 7) / 8;
        e.bytesPerRow = rowBytes + static_cast<std::int64_t>(random() % 3);
        e.bits.resize(static_cast<std::size_t>((e.height - 1) * e.bytesPerRow + rowBytes));
        // NB: the padding bits past the width are random too: they must be ignored.
        for (auto& byte : e.bits) byte = static_cast<std::uint8_t>(random());
    } else if (e.kind == Kind::Place) {
        e.bytesPerRow = (std::max<std::int64_t>(e.width, 0) + 7) / 8;
        e.bits.resize(1);
    }
    return e;
}

void ExpectSameBitmaps(AreaHandle got, AreaHandle want, const std::string& what) {
    const auto bytes = static_cast<std::size_t>(want->Side) * static_cast<std::size_t>(want->BytesPerRow);
    ASSERT_EQ(std::memcmp(got->RowBitmap, want->RowBitmap, bytes), 0) << what << ": row bitmaps differ";
    ASSERT_EQ(std::memcmp(got->ColumnBitmap, want->ColumnBitmap, bytes), 0) << what << ": column bitmaps differ";
}

// Random bulk edits against the same cells set one by one with AddWall and
// DeleteWall, both bitmaps compared after each; sides whose rows are shorter
// than a word included.
TEST(BulkEdit, RandomEditsMatchOneCellAtATime) {
    for (const std::int32_t side : {8, 16, 32, 64, 128, 256}) {
        const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(side);
        std::mt19937 random(seed);
        const RandomArea bulk(side, 0.3, seed), single(side, 0.3, seed);
        MessageRecorder recorder;
        for (int n = 0; n < 300; ++n) {
            const Edit e = RandomEdit(side, random);
            const std::string what =
                "side " + std::to_string(side) + ", seed " + std::to_string(seed) + ", edit " + std::to_string(n) +
                ": " + e.Describe();
            const std::uint64_t edits = bulk.Handle()->Edits.load();
            const EditResult result = Apply(bulk.Handle(), e);
            EXPECT_EQ(result, ApplyCellByCell(single.Handle(), e)) << what;
            EXPECT_EQ(bulk.Handle()->Edits.load() - edits, result == EditResult::Outside ? 0u : 1u)
                << what << ": an edit counts once";
            ExpectSameBitmaps(bulk.Handle(), single.Handle(), what);
            if (HasFatalFailure()) return;
        }
        EXPECT_TRUE(recorder.messages.empty()) << "bulk edits raise no message";
    }
}

// Refusals leave the area as it was; a clear over the ring leaves the ring.
TEST(BulkEdit, RefusalsClippingAndTheRing) {
    const std::uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t zeros[64] = {};
    struct Case {
        EditResult (*edit)(AreaHandle, const std::uint8_t*, const std::uint8_t*);
        EditResult result;
        std::vector<std::string> after;  // rows of the 8 x 8 area, '#' wall
        const char* why;
    };
    const std::vector<std::string> untouched = {"########", "#......#", "#......#", "#......#",
                                                "#......#", "#......#", "#......#", "########"};
    const Case cases[] = {
        {[](AreaHandle, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(nullptr, 1, 1, 2, 2); },
         EditResult::NullArea, untouched, "AddWalls on no area"},
        {[](AreaHandle, const std::uint8_t*, const std::uint8_t* one) {
             return trailgrid::PlaceWalls(nullptr, 1, 1, one, 8, 1, 1);
         },
         EditResult::NullArea, untouched, "PlaceWalls on no area"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) {
             return trailgrid::PlaceWalls(a, 1, 1, nullptr, 8, 1, 1);
         },
         EditResult::NullBits, untouched, "no bitmap"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t* one) {
             return trailgrid::PlaceWalls(a, 1, 1, one, 9, 1, 1);
         },
         EditResult::ShortRows, untouched, "9 cells in a row of one byte"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t* one) {
             return trailgrid::PlaceWalls(a, 1, 1, one, 8, INT64_MAX, INT64_MAX / 2);
         },
         EditResult::TooLarge, untouched, "rows too far apart for 64 bits"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, 2, 2, 0, 3); },
         EditResult::Outside, untouched, "no width"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, 2, 2, 3, -1); },
         EditResult::Outside, untouched, "negative height"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, 8, 0, 5, 5); },
         EditResult::Outside, untouched, "right of the area"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, -5, -5, 5, 50); },
         EditResult::Outside, untouched, "left of the area"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) {
             return trailgrid::AddWalls(a, INT32_MAX, INT32_MAX, INT64_MAX, INT64_MAX);
         },
         EditResult::Outside, untouched, "as far as the types go"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, 2, 3, 3, 2); },
         EditResult::Edited,
         {"########", "#......#", "#......#", "#.###..#", "#.###..#", "#......#", "#......#", "########"},
         "inside"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) { return trailgrid::AddWalls(a, -3, 5, 5, 9); },
         EditResult::Clipped,
         {"########", "#......#", "#......#", "#......#", "#......#", "##.....#", "##.....#", "########"},
         "over the bottom left corner"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) {
             return trailgrid::AddWalls(a, INT32_MIN, 6, INT64_MAX, 1);
         },
         EditResult::Clipped,
         {"########", "#......#", "#......#", "#......#", "#......#", "#......#", "########", "########"},
         "a whole row from far left to far right"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t*) {
             trailgrid::AddWalls(a, 0, 0, 8, 8);
             return trailgrid::DeleteWalls(a, -1, -1, 10, 10);
         },
         EditResult::Clipped, untouched, "a clear over the ring skips it"},
        {[](AreaHandle a, const std::uint8_t* zero, const std::uint8_t*) {
             trailgrid::AddWalls(a, 0, 0, 8, 8);
             return trailgrid::PlaceWalls(a, 0, 0, zero, 8, 8, 1);
         },
         EditResult::Edited, untouched, "zeros placed over the ring leave it"},
        {[](AreaHandle a, const std::uint8_t*, const std::uint8_t* one) {
             return trailgrid::PlaceWalls(a, 4, -2, one, 8, 5, 1);
         },
         EditResult::Clipped,
         {"########", "#...####", "#...####", "#......#", "#......#", "#......#", "#......#", "########"},
         "a bitmap over the top right corner"},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        const OwnedArea area(8);
        EXPECT_EQ(c.edit(area.Handle(), zeros, ones), c.result) << c.why;
        EXPECT_EQ(area.Read().Walls, GridOfRows(c.after).Walls) << c.why;
        const OwnedArea want(GridOfRows(c.after));
        ExpectSameBitmaps(area.Handle(), want.Handle(), c.why);
        EXPECT_TRUE(recorder.messages.empty()) << c.why;
    }
}

// After bulk edits the region labels answer as a flood fill of the walls,
// and the searches agree with them.
TEST(BulkEdit, SearcherAnswersRightAfterBulkEdits) {
    constexpr std::int32_t side = 64;
    const RandomArea area(side, 0.25, 77);
    trailgrid::Searcher searcher(area.Handle());
    std::mt19937 random(78);
    std::uniform_int_distribution<std::int32_t> cell(1, side - 2);
    // Fresh labels first, so that the edits must leave them stale.
    searcher.Connected(1, 1, 2, 2);
    for (int n = 0; n < 40; ++n) {
        const Edit e = RandomEdit(side, random);
        Apply(area.Handle(), e);
        const Grid cells = area.Read();
        const std::vector<std::int32_t> regions = Regions(cells);
        for (int q = 0; q < 50; ++q) {
            const std::int32_t x0 = cell(random), y0 = cell(random), x1 = cell(random), y1 = cell(random);
            const bool free = !cells.Wall(x0, y0) && !cells.Wall(x1, y1);
            const bool joined = free && regions[cells.Index(x0, y0)] == regions[cells.Index(x1, y1)];
            const std::string what = "after edit " + std::to_string(n) + " (" + e.Describe() + "), from (" +
                                     std::to_string(x0) + ", " + std::to_string(y0) + ") to (" + std::to_string(x1) +
                                     ", " + std::to_string(y1) + ")";
            ASSERT_EQ(searcher.Connected(x0, y0, x1, y1), joined) << what;
            if (!free) continue;
            EXPECT_EQ(searcher.JumpPoints(x0, y0, x1, y1, nullptr),
                      joined ? trailgrid::SearchResult::Found : trailgrid::SearchResult::NoPath)
                << what;
        }
    }
}

// The two halves of an area, parted by one bulk wall and joined again by one
// bulk clear, as the labels see them.
TEST(BulkEdit, OneWallAcrossPartsTheLabelsAndOneClearJoinsThem) {
    const OwnedArea area(128);
    trailgrid::Searcher searcher(area.Handle(), trailgrid::CornerRule::Strict);
    ASSERT_TRUE(searcher.Connected(1, 1, 126, 126));
    const RegionLabels* labels = area.Handle()->Labels.load();
    ASSERT_NE(labels, nullptr);
    const std::uint64_t relabels = labels->Relabels.load();
    ASSERT_EQ(trailgrid::AddWalls(area.Handle(), 60, 0, 3, 128), EditResult::Edited);
    EXPECT_FALSE(searcher.Connected(1, 1, 126, 126));
    EXPECT_EQ(labels->Relabels.load(), relabels + 1) << "the bulk edit left the labels stale";
    EXPECT_EQ(searcher.Optimal(1, 1, 126, 126, nullptr), trailgrid::SearchResult::NoPath);
    EXPECT_EQ(searcher.LastRecords(), 0) << "answered by the labels";
    ASSERT_EQ(trailgrid::DeleteWalls(area.Handle(), 61, 70, 1, 1), EditResult::Edited);
    EXPECT_FALSE(searcher.Connected(1, 1, 126, 126)) << "a freed cell inside the wall joins nothing";
    ASSERT_EQ(trailgrid::DeleteWalls(area.Handle(), 59, 70, 5, 1), EditResult::Edited);
    EXPECT_TRUE(searcher.Connected(1, 1, 126, 126));
    double length = 0;
    EXPECT_EQ(searcher.Optimal(1, 1, 126, 126, nullptr, &length), trailgrid::SearchResult::Found);
    EXPECT_GT(length, 125 * std::sqrt(2.0)) << "around through the gap";
}

}  // namespace
