#include <vector>

#include <QTest>

#include "endpoints.h"
#include "test_support.h"

namespace {

struct ScriptCase {
    std::vector<Cell> walls;
    std::vector<int> draws;
    Cell start;
    Cell goal;
    const char* why;
};

const ScriptCase ScriptCases[] = {
    {{}, {4, 4, 9, 19}, {5, 5}, {10, 20}, "x first, then y, each plus one"},
    {{{5, 5}}, {4, 4, 9, 19, 29, 39}, {10, 20}, {30, 40}, "a wall cell is drawn again, both coordinates"},
    {{}, {510, 4, 0, 509, 0, 0}, {1, 510}, {1, 1}, "511 lies on the border wall, so it is drawn again"},
    {{}, {6, 6, 6, 6}, {7, 7}, {7, 7}, "the goal may equal the start"},
};

// R(n) that plays back a fixed list and records every n it was asked for.
struct ScriptedSource {
    explicit ScriptedSource(std::vector<int> script = {}) : draws(std::move(script)) {}

    std::vector<int> draws;
    std::size_t used = 0;
    std::vector<int> asked;
    bool ranOut = false;

    RandomSource source() {
        return [this](std::int32_t n) {
            asked.push_back(n);
            if (used == draws.size()) {
                ranOut = true;
                return 0;
            }
            return draws[used++];
        };
    }
};

}  // namespace

class EndpointsTest : public QObject {
    Q_OBJECT

private slots:
    void drawsInOrder_data();
    void drawsInOrder();
    void noFreeCellKeepsTheEndpoints();
    void lastFreeCellIsFound();
    void endpointsSpanTheInnerCells();
};

void EndpointsTest::drawsInOrder_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(ScriptCases)); ++i) QTest::newRow(ScriptCases[i].why) << i;
}

void EndpointsTest::drawsInOrder() {
    QFETCH(int, index);
    const ScriptCase& c = ScriptCases[index];
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    for (const Cell& wall : c.walls) AddWall(wall.X, wall.Y, state.area);
    ScriptedSource script(c.draws);

    QVERIFY(PickRandomEndpoints(state, script.source()));

    QVERIFY2(!script.ranOut, "drew more than the script holds");
    QCOMPARE(script.used, c.draws.size());
    QCOMPARE(script.asked, std::vector<int>(c.draws.size(), 510));
    QCOMPARE(state.StartCell, c.start);
    QCOMPARE(state.GoalCell, c.goal);
    DeleteArea(state.area);
}

void EndpointsTest::noFreeCellKeepsTheEndpoints() {
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    for (int y = 1; y < DemoAreaSide - 1; ++y)
        for (int x = 1; x < DemoAreaSide - 1; ++x) AddWall(x, y, state.area);
    state.StartCell = Cell{3, 4};
    state.GoalCell = Cell{5, 6};
    ScriptedSource script;

    QVERIFY(!PickRandomEndpoints(state, script.source()));

    QVERIFY(script.asked.empty());
    QCOMPARE(state.StartCell, (Cell{3, 4}));
    QCOMPARE(state.GoalCell, (Cell{5, 6}));
    DeleteArea(state.area);
}

void EndpointsTest::lastFreeCellIsFound() {
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    for (int y = 1; y < DemoAreaSide - 1; ++y)
        for (int x = 1; x < DemoAreaSide - 1; ++x)
            if (x != 510 || y != 3) AddWall(x, y, state.area);

    QVERIFY(PickRandomEndpoints(state, MakeRandomSource(5)));

    QCOMPARE(state.StartCell, (Cell{510, 3}));
    QCOMPARE(state.GoalCell, (Cell{510, 3}));
    DeleteArea(state.area);
}

// Over many picks on a part-walled area, every endpoint is free and both
// ends of the range 1 .. 510 are reached on both axes.
void EndpointsTest::endpointsSpanTheInnerCells() {
    constexpr std::uint32_t seed = 2024;
    DemoState state;
    state.area = CreateArea(DemoAreaSide);
    for (int y = 100; y < 200; ++y)
        for (int x = 1; x < DemoAreaSide - 1; ++x) AddWall(x, y, state.area);
    const RandomSource random = MakeRandomSource(seed);
    int lowest = DemoAreaSide;
    int highest = -1;
    for (int pick = 0; pick < 3000; ++pick) {
        QVERIFY(PickRandomEndpoints(state, random));
        for (const Cell& cell : {state.StartCell, state.GoalCell}) {
            QVERIFY2(!IsWall(cell.X, cell.Y, state.area),
                     qPrintable(QStringLiteral("seed %1, pick %2: (%3, %4) is a wall")
                                    .arg(seed).arg(pick).arg(cell.X).arg(cell.Y)));
            lowest = std::min({lowest, cell.X, cell.Y});
            highest = std::max({highest, cell.X, cell.Y});
        }
    }
    QCOMPARE(lowest, 1);
    QCOMPARE(highest, 510);
    DeleteArea(state.area);
}

QTEST_GUILESS_MAIN(EndpointsTest)
#include "endpoints_test.moc"
