#include "area/area.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/bad_input_fixtures.h"
#include "support/message_recorder.h"

namespace {

using Message = MessageRecorder::Message;

bool BitAt(const std::uint8_t* bitmap, std::int32_t bytesPerRow, std::int32_t line, std::int32_t position) {
    return (bitmap[line * bytesPerRow + position / 8] >> (7 - position % 8)) & 1;
}

// Every cell must read the same through both bitmaps.
void ExpectTransposed(AreaHandle area) {
    for (std::int32_t y = 0; y < area->Side; ++y)
        for (std::int32_t x = 0; x < area->Side; ++x)
            ASSERT_EQ(BitAt(area->RowBitmap, area->BytesPerRow, y, x),
                      BitAt(area->ColumnBitmap, area->BytesPerRow, x, y)) << "cell " << x << "," << y;
}

TEST(CreateArea, Side512HasItsRingAndNothingElse) {
    MessageRecorder recorder;
    AreaHandle area = CreateArea(512);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->BytesPerRow, 64);
    EXPECT_EQ(area->Side, 512);
    int ring = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const bool border = x == 0 || y == 0 || x == 511 || y == 511;
            ring += border;
            ASSERT_EQ(IsWall(x, y, area), border ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(ring, 4 * 512 - 4);
    ExpectTransposed(area);
    EXPECT_TRUE(recorder.messages.empty());
    DeleteArea(area);
}

TEST(CreateArea, ByteLayoutOfOneWall) {
    AreaHandle area = CreateArea(16);
    ASSERT_NE(area, nullptr);
    const std::uint8_t rowByteBefore = area->RowBitmap[5];
    EXPECT_EQ(rowByteBefore & 0x40, 0);
    AddWall(9, 2, area);
    EXPECT_EQ(area->RowBitmap[5], rowByteBefore | 0x40);
    // Column 9 starts with the border cell (9, 0), then (9, 2).
    EXPECT_EQ(area->ColumnBitmap[18], 0x80 | 0x20);
    // Row 2 is the border at x = 0 and x = 15 plus the new wall at 9.
    EXPECT_EQ(area->RowBitmap[4], 0x80);
    EXPECT_EQ(area->RowBitmap[5], 0x41);
    DeleteArea(area);
}

TEST(CreateArea, NotAPowerOfTwoIsReportedAndStillUsedWhenAMultipleOf8) {
    MessageRecorder recorder;
    AreaHandle area = CreateArea(24);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(recorder.messages, (std::vector<Message>{NotPowerOfTwoMessage}));
    EXPECT_EQ(area->BytesPerRow, 3);
    EXPECT_EQ(IsWall(23, 10, area), 1);
    EXPECT_EQ(IsWall(10, 23, area), 1);
    EXPECT_EQ(IsWall(22, 22, area), 0);
    ExpectTransposed(area);
    DeleteArea(area);
}

TEST(CreateArea, UnusableSidesAreRefusedWithTheirMessages) {
    const Message& power = NotPowerOfTwoMessage;
    const Message memory{"error", "can't allocate memory to CreateArea"};
    struct Case {
        std::int32_t side;
        std::vector<Message> expected;
        const char* why;
    };
    const Case cases[] = {
        {1, {memory}, "a power of two too small for one byte per line"},
        {2, {memory}, "likewise"},
        {4, {memory}, "likewise"},
        {0, {power, memory}, "no cells"},
        {-16, {power, memory}, "negative"},
        {7, {power, memory}, "below 8"},
        {12, {power, memory}, "not a multiple of 8: its lines cannot hold its cells"},
        {1 << 30, {memory}, "bitmaps of 2^57 bytes cannot be allocated"},
        {INT32_MAX, {power, memory}, "the largest side a caller can pass"},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        EXPECT_EQ(CreateArea(c.side), nullptr) << c.why;
        EXPECT_EQ(recorder.messages, c.expected) << "side " << c.side << ": " << c.why;
    }
    // Refused sides leave no record behind: the next area is the only one.
    AreaHandle area = CreateArea(16);
    EXPECT_EQ(DeleteArea(area), nullptr);
}

TEST(DeleteWall, BorderCellsAreRefusedWithTheExactText) {
    struct Case {
        std::int32_t side, x, y;
        const char* why;
    };
    const Case cases[] = {
        {512, 0, 5, "west ring"},
        {512, 511, 5, "east ring"},
        {512, 5, 0, "north ring"},
        {512, 5, 511, "south ring"},
        {512, 511, 511, "far corner"},
        {512, 0, 0, "near corner"},
        {8, 7, 3, "the text names the last cell of the smallest area"},
        {24, 23, 3, "and of an area whose side is no power of two"},
        {64, 63, 3, "and of a middle-sized one"},
    };
    for (const Case& c : cases) {
        AreaHandle area = CreateArea(c.side);
        MessageRecorder recorder;
        EXPECT_EQ(DeleteWall(c.x, c.y, area), 0) << c.why;
        const std::string last = std::to_string(c.side - 1);
        EXPECT_EQ(recorder.messages,
                  (std::vector<Message>{{"Error", "You can not delete a wall on x=0,y=0 or x=" + last + " y=" + last}}))
            << c.why;
        EXPECT_EQ(IsWall(c.x, c.y, area), 1) << c.why;
        DeleteArea(area);
    }
}

TEST(Walls, RandomEditsKeepBothBitmapsInStep) {
    AreaHandle area = CreateArea(64);
    std::mt19937 random(5);
    std::vector<int> expected(64 * 64, 0);
    for (int i = 0; i < 64; ++i) expected[i] = expected[63 * 64 + i] = expected[i * 64] = expected[i * 64 + 63] = 1;
    MessageRecorder recorder;
    for (int edit = 0; edit < 20000; ++edit) {
        const int x = static_cast<int>(random() % 64), y = static_cast<int>(random() % 64);
        const bool border = x == 0 || y == 0 || x == 63 || y == 63;
        if (random() % 2) {
            AddWall(x, y, area);
            expected[y * 64 + x] = 1;
        } else {
            ASSERT_EQ(DeleteWall(x, y, area) != 0, !border) << x << "," << y;
            if (!border) expected[y * 64 + x] = 0;
        }
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(IsWall(x, y, area), expected[y * 64 + x]) << x << "," << y;
    ExpectTransposed(area);
    DeleteArea(area);
}

TEST(Walls, TwoAreasAreIndependent) {
    AreaHandle a = CreateArea(32);
    AreaHandle b = CreateArea(32);
    AddWall(5, 6, a);
    AddWall(7, 8, b);
    EXPECT_EQ(IsWall(5, 6, a), 1);
    EXPECT_EQ(IsWall(5, 6, b), 0);
    EXPECT_EQ(IsWall(7, 8, a), 0);
    EXPECT_EQ(IsWall(7, 8, b), 1);
    EXPECT_NE(DeleteWall(5, 6, b), 0);
    EXPECT_EQ(IsWall(5, 6, a), 1);
    DeleteArea(a);
    DeleteArea(b);
}

TEST(Walls, CoordinatesOutsideTheAreaAndNullHandlesAreRefused) {
    AreaHandle area = CreateArea(16);
    const std::vector<std::uint8_t> before = Storage(area);
    struct Case { std::int32_t x, y; };
    const Case outside[] = {{-1, 3}, {3, -1}, {16, 3}, {3, 16}, {INT32_MIN, 0}, {0, INT32_MAX}, {-9, -9}};
    MessageRecorder recorder;
    for (const Case& c : outside) {
        AddWall(c.x, c.y, area);
        EXPECT_EQ(DeleteWall(c.x, c.y, area), 0) << c.x << "," << c.y;
        EXPECT_EQ(IsWall(c.x, c.y, area), 1) << c.x << "," << c.y;
    }
    EXPECT_EQ(Storage(area), before);
    EXPECT_TRUE(recorder.messages.empty());
    AddWall(3, 3, nullptr);
    EXPECT_EQ(DeleteWall(3, 3, nullptr), 0);
    EXPECT_EQ(IsWall(3, 3, nullptr), 1);
    DeleteArea(area);
}

TEST(DeleteArea, ReturnsTheRecordThatBecomesCurrent) {
    AreaHandle a = CreateArea(16);
    AreaHandle b = CreateArea(16);
    AreaHandle c = CreateArea(16);
    EXPECT_EQ(DeleteArea(b), a);
    EXPECT_EQ(DeleteArea(a), c);
    EXPECT_EQ(DeleteArea(c), nullptr);
}

// The list's order, not the order of creation: a new area goes right after
// the current one, which an export on an older area makes that one.
TEST(DeleteArea, ReturnsTheAreaBeforeItInTheListNotTheOneMadeBefore) {
    AreaHandle a = CreateArea(16);
    AreaHandle b = CreateArea(16);
    EXPECT_EQ(IsWall(1, 1, a), 0);
    AreaHandle c = CreateArea(16);  // the list: a, c, b
    EXPECT_EQ(DeleteArea(nullptr), c) << "the new area is current";
    EXPECT_EQ(DeleteArea(c), a) << "the one before it in the list, not b, made just before it";
    EXPECT_EQ(DeleteArea(a), b) << "the first area: the one after it";
    EXPECT_EQ(DeleteArea(b), nullptr);
}

struct RegistryCase {
    std::uint32_t seed;
    int areas;          // created in all
    int createPercent;  // of the steps while areas remain to be created
    bool refuseAndSelect;
    bool deleteAll;
    const char* why;
};

// A reference registry: the order of the records and the index of the
// current one, which creating, selecting and deleting move as the library
// does. Refused sides must leave both as they were.
TEST(DeleteArea, ManyAreasInRandomOrderKeepTheRegistryOrder) {
    const RegistryCase cases[] = {
        {2024, 10000, 50, true, true, "refused sides and calls that select an area in between, all deleted"},
        // Last, as the model starts from an empty registry.
        {9, 1333, 67, false, false, "areas left here are released when the library is unloaded (LeakSanitizer)"},
    };
    MessageRecorder quiet;  // the refusals' own messages are checked elsewhere
    for (const RegistryCase& c : cases) {
        std::mt19937 random(c.seed);
        std::vector<AreaHandle> order;
        std::size_t current = 0;
        int created = 0;
        for (int step = 0; created < c.areas || (c.deleteAll && !order.empty()); ++step) {
            const auto roll = static_cast<int>(random() % 100);
            if (created < c.areas && (order.empty() || roll < c.createPercent)) {
                AreaHandle area = CreateArea(8);
                ASSERT_NE(area, nullptr) << c.why;
                ++created;
                const std::size_t at = order.empty() ? 0 : current + 1;
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), area);
                current = at;
            } else if (c.refuseAndSelect && roll < c.createPercent + 10) {
                // Now and then a side whose bitmaps cannot be allocated.
                const std::int32_t refused[] = {0, 4, 12, -8, 1 << 30};
                ASSERT_EQ(CreateArea(refused[step % 1000 == 5 ? 4 : random() % 4]), nullptr) << c.why;
            } else if (c.refuseAndSelect && roll < c.createPercent + 20 && !order.empty()) {
                // Any call on an area makes it the current record.
                current = random() % order.size();
                IsWall(1, 1, order[current]);
            } else if (!order.empty()) {
                const std::size_t victim = random() % order.size();
                AreaHandle expected = victim > 0 ? order[victim - 1] : order.size() > 1 ? order[1] : nullptr;
                ASSERT_EQ(DeleteArea(order[victim]), expected)
                    << c.why << ": step " << step << ", " << order.size() << " areas";
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(victim));
                current = victim > 0 ? victim - 1 : 0;
            }
        }
        EXPECT_EQ(created, c.areas) << c.why;
    }
}

}  // namespace
