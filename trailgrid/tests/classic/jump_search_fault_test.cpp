#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/failing_new.h"
#include "support/message_recorder.h"
#include "trailgrid/fault_point.h"
#include "trailgrid/trailgrid.h"

namespace {

using Search = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, AreaHandle, PathList*);

struct Named {
    Search search;
    const char* name;
};

const Named searches[] = {{&JPS_ONLY, "JPS_ONLY"}, {&JPS_pathfind, "JPS_pathfind"}};

// A 64 x 64 area whose paths need many records: a comb of walls open at
// alternating ends.
class FaultTest : public ::testing::Test {
protected:
    FaultTest() : area_(CreateArea(64)) {
        for (std::int32_t x = 4; x < 60; x += 4)
            for (std::int32_t y = 1; y < 63; ++y)
                if ((x % 8 == 0) ? y < 58 : y > 5) AddWall(x, y, area_);
    }
    ~FaultTest() override {
        Faults_DisarmAll();
        allocationsBeforeFailure = 0;
        DeleteArea(area_);
    }

    std::int32_t Run(Search search, PathList* path) { return search(2, 2, 61, 61, area_, path); }

    AreaHandle area_;
};

TEST_F(FaultTest, TheUnarmedQueryFindsItsPath) {
    for (const Named& s : searches) {
        PathList path;
        EXPECT_EQ(Run(s.search, &path), 1) << s.name;
        EXPECT_GT(path.size(), 20u) << s.name;
    }
}

struct StartCase {
    FaultSite site;
    std::vector<std::pair<std::string, std::string>> messages;
    const char* why;
};

// A component that cannot make its table or heap, or take the start record:
// the search gives up at once, with a message only for the start record.
TEST_F(FaultTest, FailuresBeforeTheSearchStarts) {
    const StartCase cases[] = {
        {FaultSite::HashNew, {}, "no node table"},
        {FaultSite::HeapNew, {}, "no open list"},
        {FaultSite::HashAdd, {{"debug", "l'élement n'a pas pu être ajouté à la Hash_table "}}, "no start record"},
        {FaultSite::HeapAddElement, {{"debug", "Un element n'a pas pu etre ajouté au tas"}}, "start not queued"},
    };
    for (const Named& s : searches) {
        for (const StartCase& c : cases) {
            MessageRecorder recorder;
            PathList path;
            path.Insert() = PathPoint{7, 7};
            Faults_Arm(c.site, 1);
            EXPECT_EQ(Run(s.search, &path), 0) << s.name << ": " << c.why;
            EXPECT_TRUE(path.empty()) << s.name << ": " << c.why;
            EXPECT_EQ(recorder.messages, c.messages) << s.name << ": " << c.why;
            Faults_DisarmAll();
            EXPECT_EQ(Run(s.search, &path), 1) << s.name << ": " << c.why << ", then unarmed";
        }
    }
}

// A successor whose record cannot be stored or queued ends the search with
// no path and no message; the sanitizer build checks that nothing leaks.
TEST_F(FaultTest, FailuresOfSuccessors) {
    for (const Named& s : searches) {
        for (const FaultSite site : {FaultSite::HashAdd, FaultSite::HeapAddElement}) {
            for (const std::int32_t n : {2, 3, 8, 20}) {
                MessageRecorder recorder;
                PathList path;
                Faults_Arm(site, n);
                EXPECT_EQ(Run(s.search, &path), 0) << s.name << ", failing call " << n;
                EXPECT_TRUE(path.empty()) << s.name << ", failing call " << n;
                EXPECT_TRUE(recorder.messages.empty()) << s.name << ", failing call " << n;
                Faults_DisarmAll();
            }
        }
    }
}

// A list that cannot grow, while the path is read back, cornered or
// expanded: no path rather than part of one. Allocation n = 1 is the first
// growth of a new list; later ones come further along.
TEST_F(FaultTest, ListThatCannotGrow) {
    for (const Named& s : searches) {
        std::int32_t failed = 0;
        for (std::int32_t n = 1; n <= 12; ++n) {
            PathList path;
            allocationsBeforeFailure = n;
            const std::int32_t result = Run(s.search, &path);
            const bool hit = allocationsBeforeFailure == 0;
            allocationsBeforeFailure = 0;
            if (hit) {
                ++failed;
                EXPECT_EQ(result, 0) << s.name << ", failing allocation " << n;
                EXPECT_TRUE(path.empty()) << s.name << ", failing allocation " << n;
            } else {
                EXPECT_EQ(result, 1) << s.name << ", failing allocation " << n;
            }
        }
        EXPECT_GE(failed, 3) << s.name;
    }
}

}  // namespace
