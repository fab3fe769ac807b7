#include "trailgrid/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace {

SearchNode Record(std::int32_t f, std::int32_t g = 0) { return SearchNode{f, g, 0, 0, 1, 0, nullptr, 0}; }

// Pops everything and checks the order: F ascending, larger G first among equal F.
std::vector<SearchNode*> Drain(HeapHandle& heap) {
    std::vector<SearchNode*> out;
    while (Heap_Size(heap) > 0) out.push_back(Heap_GetMin(heap));
    return out;
}

void ExpectOrdered(const std::vector<SearchNode*>& popped) {
    for (std::size_t i = 1; i < popped.size(); ++i) {
        const SearchNode* a = popped[i - 1];
        const SearchNode* b = popped[i];
        ASSERT_TRUE(a->F < b->F || (a->F == b->F && a->G >= b->G)) << "at pop " << i;
    }
}

TEST(Heap, PopsRandomKeysInOrderThroughGrowth) {
    std::mt19937 random(7);
    std::deque<SearchNode> records;
    HeapHandle heap = Heap_New();
    ASSERT_NE(heap, nullptr);
    for (int i = 0; i < 5000; ++i) {
        records.push_back(Record(static_cast<std::int32_t>(random() % 300), static_cast<std::int32_t>(random() % 50)));
        heap = Heap_AddElement(heap, &records.back());
        ASSERT_NE(heap, nullptr);
    }
    EXPECT_EQ(Heap_Size(heap), 5000);
    const auto popped = Drain(heap);
    ASSERT_EQ(popped.size(), 5000u);
    ExpectOrdered(popped);
    Heap_Free(heap);
}

TEST(Heap, HeapifyAfterLoweringKeysInterleavedWithPops) {
    std::mt19937 random(11);
    std::deque<SearchNode> records;
    std::vector<SearchNode*> held;
    HeapHandle heap = Heap_New();
    for (int i = 0; i < 2000; ++i) {
        records.push_back(Record(1000 + static_cast<std::int32_t>(random() % 1000)));
        heap = Heap_AddElement(heap, &records.back());
        held.push_back(&records.back());
    }
    std::int32_t lastPopped = -1;
    for (int round = 0; round < 3000 && Heap_Size(heap) > 0; ++round) {
        if (random() % 3 == 0) {
            SearchNode* min = Heap_GetMin(heap);
            EXPECT_GE(min->F, lastPopped);
            lastPopped = min->F;
            held.erase(std::find(held.begin(), held.end(), min));
        } else {
            SearchNode* record = held[random() % held.size()];
            const std::int32_t lowered = std::max(lastPopped, record->F - static_cast<std::int32_t>(random() % 500));
            if (lowered < record->F) {
                record->F = lowered;
                Heap_Heapify(heap, record);
            }
            // The minimum must be no larger than any held key.
            const std::int32_t smallest = (*std::min_element(held.begin(), held.end(),
                [](auto* a, auto* b) { return a->F < b->F; }))->F;
            SearchNode* min = Heap_GetMin(heap);
            ASSERT_EQ(min->F, smallest);
            heap = Heap_AddElement(heap, min);
        }
    }
    ExpectOrdered(Drain(heap));
    Heap_Free(heap);
}

TEST(Heap, ClearEmptiesAndFreeLeavesRecordsIntact) {
    SearchNode a = Record(5), b = Record(3);
    HeapHandle heap = Heap_New();
    heap = Heap_AddElement(heap, &a);
    heap = Heap_AddElement(heap, &b);
    heap = Heap_Clear(heap);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(Heap_Size(heap), 0);
    heap = Heap_AddElement(heap, &a);
    EXPECT_EQ(Heap_GetMin(heap), &a);
    heap = Heap_AddElement(heap, &b);
    Heap_Free(heap);
    EXPECT_EQ(b.F, 3);
    EXPECT_EQ(b.State, 1);
}

TEST(Heap, RefusesNullArguments) {
    SearchNode a = Record(1);
    EXPECT_EQ(Heap_AddElement(nullptr, &a), nullptr);
    HeapHandle heap = Heap_New();
    EXPECT_EQ(Heap_AddElement(heap, nullptr), nullptr);
    EXPECT_EQ(Heap_Size(nullptr), 0);
    EXPECT_EQ(Heap_GetMin(heap), nullptr);
    Heap_Free(heap);
}

}  // namespace
