#include "trailgrid/trailgrid.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Read(const PathList& list) {
    Points out;
    for (const PathPoint& p : list) out.emplace_back(p.X, p.Y);
    return out;
}

void InsertPoint(PathList& list, int x, int y) {
    PathPoint& p = list.Insert();
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    p.X = x;
    p.Y = y;
}

TEST(PathList, InsertsBeforeTheCursorSoRepeatedInsertsReverse) {
    PathList list;
    InsertPoint(list, 1, 1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.Current().X, 1);
    InsertPoint(list, 2, 2);
    InsertPoint(list, 3, 3);
    EXPECT_EQ(Read(list), (Points{{3, 3}, {2, 2}, {1, 1}}));
    EXPECT_EQ(list.front().X, 3);
    EXPECT_EQ(list.back().X, 1);
}

TEST(PathList, NextWalksFromTheFrontAndStopsAtTheEnd) {
    PathList list;
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.HasCurrent());
    InsertPoint(list, 2, 0);
    InsertPoint(list, 1, 0);
    list.Rewind();
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current().X, 1);
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current().X, 2);
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Current().X, 2);
}

TEST(PathList, InsertDuringAWalkGoesBetweenThePreviousAndTheCursor) {
    PathList list;
    InsertPoint(list, 9, 0);
    InsertPoint(list, 5, 0);
    InsertPoint(list, 1, 0);  // list: 1 5 9
    list.Rewind();
    list.Next();
    list.Next();  // on 5
    list.SavePosition();
    InsertPoint(list, 4, 0);
    InsertPoint(list, 3, 0);  // 1 3 4 5 9
    list.RestorePosition();
    EXPECT_EQ(list.Current().X, 5);
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current().X, 9);
    EXPECT_EQ(Read(list), (Points{{1, 0}, {3, 0}, {4, 0}, {5, 0}, {9, 0}}));
    // Without Save/Restore, the following Next goes back onto the old cursor.
    list.Rewind();
    list.Next();
    InsertPoint(list, 0, 0);
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current().X, 1);
}

TEST(PathList, SavedPositionsAreAStackIncludingNone) {
    PathList list;
    InsertPoint(list, 2, 0);
    InsertPoint(list, 1, 0);
    list.Rewind();
    list.SavePosition();  // none
    list.Next();
    list.SavePosition();  // on 1
    list.Next();          // on 2
    list.RestorePosition();
    EXPECT_EQ(list.Current().X, 1);
    list.RestorePosition();
    EXPECT_FALSE(list.HasCurrent());
    list.Next();
    list.RestorePosition();  // empty stack: nothing changes
    EXPECT_EQ(list.Current().X, 1);
}

TEST(PathList, ClearEmptiesEverythingAndTheListIsReusable) {
    PathList list;
    for (int i = 0; i < 100; ++i) InsertPoint(list, i, i);
    list.SavePosition();
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.HasCurrent());
    EXPECT_EQ(list.begin(), list.end());
    list.RestorePosition();
    EXPECT_FALSE(list.HasCurrent());
    InsertPoint(list, 7, 8);
    EXPECT_EQ(Read(list), (Points{{7, 8}}));
}

}  // namespace
