#include "trailgrid/hash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

namespace {

SearchNode* Add(HashHandle table, std::int32_t x, std::int32_t y, std::int32_t f = 0) {
    return Hash_Add(table, x, y, f, f + 1, x, y, 1, 3, nullptr, 0);
}

TEST(Hash, StoresExactValuesAtStableAddressesThroughGrowth) {
    HashHandle table = Hash_New(51, 15, 512);
    ASSERT_NE(table, nullptr);
    std::mt19937 random(3);
    std::map<std::pair<int, int>, SearchNode*> added;
    SearchNode parent{};
    while (added.size() < 50000) {
        const int x = static_cast<int>(random() % 512), y = static_cast<int>(random() % 512);
        if (added.count({x, y})) continue;
        SearchNode* record = Hash_Add(table, x, y, x + y, x, x, y, 2, 7, &parent, 0);
        ASSERT_NE(record, nullptr);
        added[{x, y}] = record;
    }
    for (const auto& [key, record] : added) {
        ASSERT_EQ(Hash_Search(table, key.first, key.second), record);
        const auto [x, y] = key;
        ASSERT_EQ(record->F, x + y);
        ASSERT_EQ(record->G, x);
        ASSERT_EQ(record->X, x);
        ASSERT_EQ(record->Y, y);
        ASSERT_EQ(record->State, 2);
        ASSERT_EQ(record->Direction, 7);
        ASSERT_EQ(record->Parent, &parent);
        ASSERT_EQ(record->Spare, 0);
    }
    EXPECT_EQ(Hash_Search(table, 511, 511) != nullptr, added.count({511, 511}) == 1);
    Hash_Free(table);
}

TEST(Hash, AcceptsEveryKeyOfTheSideAndNoOther) {
    HashHandle table = Hash_New(1, 15, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_NE(Add(table, x, y), nullptr) << x << "," << y;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Hash_Search(table, x, y)->X, x);
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {16, 0}, {0, 16}, {INT32_MIN, INT32_MAX}};
    for (auto [x, y] : outside) {
        EXPECT_EQ(Add(table, x, y), nullptr) << x << "," << y;
        EXPECT_EQ(Hash_Search(table, x, y), nullptr) << x << "," << y;
    }
    Hash_Free(table);
}

TEST(Hash, ANewTableAfterAFreeIsEmpty) {
    HashHandle first = Hash_New(51, 15, 512);
    for (int i = 0; i < 3000; ++i) Add(first, i % 512, i / 512);
    Hash_Free(first);
    HashHandle second = Hash_New(51, 15, 512);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Hash_Search(second, i % 512, i / 512), nullptr);
    ASSERT_NE(Add(second, 0, 0, 42), nullptr);
    EXPECT_EQ(Hash_Search(second, 0, 0)->F, 42);
    // A second live table is independent of the first.
    HashHandle third = Hash_New(51, 15, 512);
    EXPECT_EQ(Hash_Search(third, 0, 0), nullptr);
    Hash_Free(third);
    Hash_Free(second);
}

TEST(Hash, ANewTableIsEmptyEvenWhenARecordNoLongerNamesItsKey) {
    HashHandle first = Hash_New(51, 15, 512);
    SearchNode* moved = Add(first, 10, 20);
    ASSERT_NE(Add(first, 11, 20), nullptr);
    ASSERT_NE(Hash_Add(first, 300, 400, 0, 0, 7, 7, 1, 0, nullptr, 0), nullptr);  // X, Y differ from the key
    moved->X = 99;
    Hash_Free(first);
    HashHandle second = Hash_New(51, 15, 512);
    EXPECT_EQ(Hash_Search(second, 10, 20), nullptr);
    EXPECT_EQ(Hash_Search(second, 11, 20), nullptr);
    EXPECT_EQ(Hash_Search(second, 300, 400), nullptr);
    Hash_Free(second);
}

// Clearing keeps the table usable: it counts from zero again and no key of
// before survives, even one whose record no longer names it.
TEST(Hash, ClearEmptiesTheTableAndCountsFromZero) {
    HashHandle table = Hash_New(51, 15, 512);
    for (int i = 0; i < 3000; ++i) Add(table, i % 512, i / 512);
    EXPECT_EQ(Hash_Count(table), 3000);
    Hash_Search(table, 5, 0)->Y = 77;
    Hash_Clear(table);
    EXPECT_EQ(Hash_Count(table), 0);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Hash_Search(table, i % 512, i / 512), nullptr);
    ASSERT_NE(Add(table, 5, 0, 42), nullptr);
    EXPECT_EQ(Hash_Count(table), 1);
    EXPECT_EQ(Hash_Search(table, 5, 0)->F, 42);
    Hash_Clear(nullptr);
    EXPECT_EQ(Hash_Count(nullptr), 0);
    Hash_Free(table);
}

TEST(Hash, RefusesABadSideAndNullTables) {
    EXPECT_EQ(Hash_New(0, 15, 0), nullptr);
    EXPECT_EQ(Hash_New(0, 15, -8), nullptr);
    EXPECT_EQ(Add(nullptr, 1, 1), nullptr);
    EXPECT_EQ(Hash_Search(nullptr, 1, 1), nullptr);
    Hash_Free(nullptr);
}

TEST(SuperiorPower2, SmallestPowerOfTwoNotBelow) {
    struct Case { std::int32_t n, expected; };
    const Case cases[] = {{INT32_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {7, 8}, {24, 32},
                          {512, 512}, {513, 1024}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 0}, {INT32_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(SuperiorPower2(c.n), c.expected) << "n = " << c.n;
}

}  // namespace
