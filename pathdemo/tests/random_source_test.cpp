#include <set>
#include <vector>

#include <QTest>

#include "random_source.h"

namespace {

std::vector<int> Draws(const RandomSource& random, int n, int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random(n));
    return draws;
}

}  // namespace

class RandomSourceTest : public QObject {
    Q_OBJECT

private slots:
    void drawsCoverZeroToNInclusive();
    void fixedSeedRepeats();
    void runsDiffer();
};

void RandomSourceTest::drawsCoverZeroToNInclusive() {
    const RandomSource random = MakeRandomSource(3);
    const std::vector<int> draws = Draws(random, 3, 2000);
    QCOMPARE(std::set<int>(draws.begin(), draws.end()), (std::set<int>{0, 1, 2, 3}));
    QCOMPARE(random(0), 0);
}

void RandomSourceTest::fixedSeedRepeats() {
    QCOMPARE(Draws(MakeRandomSource(9), 510, 50), Draws(MakeRandomSource(9), 510, 50));
}

// Two sources made one after another stand for two runs of the program.
void RandomSourceTest::runsDiffer() {
    QVERIFY(Draws(MakeRandomSource(), 1 << 30, 4) != Draws(MakeRandomSource(), 1 << 30, 4));
}

QTEST_GUILESS_MAIN(RandomSourceTest)
#include "random_source_test.moc"
