// What a freed table leaves behind: its memory stays with its thread for the
// next table of the same side, so that the exports, which make and free a
// table per search, pay neither for allocating nor for clearing one; and
// none of it outlives the thread.
#include "trailgrid/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "support/counting_malloc.h"

namespace {

SearchNode* Add(HashHandle table, std::int32_t x, std::int32_t y) {
    return Hash_Add(table, x, y, 0, 1, x, y, 1, 3, nullptr, 0);
}

// Allocations made by making a table of the side and storing (5, 5) in it;
// the table is freed again.
long AllocationsOfATable(std::int32_t side) {
    const long before = allocations.load();
    countAllocations = true;
    HashHandle table = Hash_New(side / 10, 15, side);
    SearchNode* record = table ? Add(table, 5, 5) : nullptr;
    countAllocations = false;
    EXPECT_NE(record, nullptr) << "side " << side;
    Hash_Free(table);
    return allocations.load() - before;
}

TEST(HashMemory, AFreedTableStaysWithItsThreadForItsSide) {
    if (!Counting()) GTEST_SKIP() << "malloc is not this program's own here (a sanitizer or valgrind)";
    std::thread([] {
        EXPECT_GT(AllocationsOfATable(512), 0) << "the thread's first table";
        EXPECT_EQ(AllocationsOfATable(512), 0) << "the kept table, its page and its block of records";
        EXPECT_GT(AllocationsOfATable(256), 0) << "another side";
        EXPECT_GT(AllocationsOfATable(512), 0) << "the side before, whose table the other side replaced";
    }).join();
    std::thread([] { EXPECT_GT(AllocationsOfATable(512), 0) << "another thread"; }).join();
}

// A table that a thread_local owner frees as its thread ends, after the
// thread's kept table was released, is released too: a thread that has
// ended keeps nothing. The owner is made before the thread's first table,
// so that its destructor runs after whatever the table's thread set up.
TEST(HashMemory, ATableFreedAsItsThreadEndsIsReleased) {
    if (!Counting()) GTEST_SKIP() << "malloc is not this program's own here (a sanitizer or valgrind)";
    struct Owner {
        HashHandle table = nullptr;
        ~Owner() { Hash_Free(table); }
    };
    // NB: the C library keeps the stack of an ended thread, and a block that
    // goes with it, for the next thread; one thread first, so that the block
    // is counted before.
    std::thread([] {}).join();
    const std::int64_t before = liveBlocks.load();
    std::thread([] {
        thread_local Owner owner;
        owner.table = Hash_New(51, 15, 512);
        ASSERT_NE(Add(owner.table, 5, 5), nullptr);
    }).join();
    EXPECT_EQ(liveBlocks.load(), before) << "the owner's table";
    std::thread([] {
        thread_local Owner first;
        HashHandle kept = Hash_New(51, 15, 512);
        ASSERT_NE(Add(kept, 5, 5), nullptr);
        Hash_Free(kept);
        first.table = Hash_New(51, 15, 512);
    }).join();
    EXPECT_EQ(liveBlocks.load(), before) << "a kept table taken again by an owner";
    std::thread([] {
        HashHandle table = Hash_New(51, 15, 512);
        ASSERT_NE(Add(table, 5, 5), nullptr);
        Hash_Free(table);
    }).join();
    EXPECT_EQ(liveBlocks.load(), before) << "the kept table of an ended thread";
}

}  // namespace
