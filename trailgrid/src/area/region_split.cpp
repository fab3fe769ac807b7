#include "area/region_split.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>
#include <vector>

#include "area/label_words.h"

namespace {

using label_words::AllOnes;
using label_words::CellKey;
using label_words::FirstCell;
using label_words::FreeCells;
using label_words::NoSet;
using label_words::RunOf;

// The cells of a word that seeds reach along its free cells, either way:
// two occluded fills by doubling, six shifts each.
inline std::uint64_t SpreadAlongRow(std::uint64_t seeds, std::uint64_t free) {
    std::uint64_t right = seeds & free;
    std::uint64_t left = right;
    std::uint64_t openRight = free;
    std::uint64_t openLeft = free;
    for (int shift = 1; shift < 64; shift *= 2) {
        right |= openRight & (right >> shift);
        openRight &= openRight >> shift;
        left |= openLeft & (left << shift);
        openLeft &= openLeft << shift;
    }
    return right | left;
}

// The cells of a part cut off take a new set: its freed cells one by one; a
// run wholly inside it as a run; the part's cells of a run that reaches
// beyond it (one the new wall or an earlier one cut) become freed cells of
// that set. forEachWord(visit) calls visit(word index, the part's cells
// there) for every word that holds some, until visit returns false;
// cellsAt(word index) is the part's cells of any word.
template <typename ForEachWord, typename CellsAt>
bool LabelAsNewSet(RegionLabels& labels, std::int32_t side, ForEachWord&& forEachWord, CellsAt&& cellsAt) {
    const std::int64_t words = labels.WordsPerRow;
    const std::uint32_t set = static_cast<std::uint32_t>(labels.Parent.size());
    if (set == NoSet) return false;
    try {
        labels.Parent.push_back(set);
        labels.Rank.push_back(0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::uint32_t* runsBefore = labels.RunsBefore.data();
    const std::uint64_t* runStarts = labels.RunStarts.data();
    // A cell of each run the part holds, found before any run is changed.
    std::vector<std::pair<std::uint32_t, std::int64_t>> runs;  // run, and (word index << 6 | bit) of a cell
    const bool found = forEachWord([&](std::int64_t i, std::uint64_t cells) {
        if (cells == 0) return true;
        const auto y = static_cast<std::int32_t>(i / words);
        const auto x0 = static_cast<std::int32_t>(64 * (i % words));
        for (std::uint64_t freed = cells & ~labels.Free[static_cast<std::size_t>(i)]; freed; freed &= freed - 1) {
            const auto cell = labels.Freed.find(CellKey(labels, x0 + 63 - std::countr_zero(freed), y));
            if (cell == labels.Freed.end()) return false;
            cell->second = set;
        }
        std::uint64_t inRuns = cells & labels.Free[static_cast<std::size_t>(i)];
        while (inRuns) {
            const int b = std::countl_zero(inRuns);
            try {
                runs.emplace_back(RunOf(runsBefore, runStarts, i, b), i << 6 | b);
            } catch (const std::bad_alloc&) {
                return false;
            }
            // The rest of this run within the word: up to the next run's start.
            const std::uint64_t later = b == 63 ? 0 : AllOnes >> (b + 1);
            const std::uint64_t nextStarts = runStarts[i] & later;
            const std::uint64_t run =
                (AllOnes >> b) & (nextStarts ? ~(AllOnes >> std::countl_zero(nextStarts)) : AllOnes);
            inRuns &= ~run;
        }
        return true;
    });
    if (!found) return false;
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               runs.end());

    // Calls visit(word index, cells of the run there) along the run of a cell.
    const auto alongRun = [&](std::int64_t cell, auto&& visit) {
        std::int64_t i = cell >> 6;
        const int b = static_cast<int>(cell & 63);
        // NB: every row starts with a wall of the border, so the run's first
        // cell lies in this row, at or before the cell.
        std::uint64_t before = runStarts[i] & ~(b == 63 ? 0 : AllOnes >> (b + 1));
        while (before == 0) before = runStarts[--i];
        const int first = 63 - std::countr_zero(before);
        // Cells after the first in its word; in the words after, every cell.
        std::uint64_t run = AllOnes >> first;
        std::uint64_t after = first == 63 ? 0 : AllOnes >> (first + 1);
        const std::int64_t rowEnd = (i / words + 1) * words;
        for (; i < rowEnd; ++i, run = AllOnes, after = AllOnes) {
            const std::uint64_t nextStarts = runStarts[i] & after;
            if (nextStarts) run &= ~(AllOnes >> std::countl_zero(nextStarts));
            if (run && !visit(i, run)) return false;
            if (nextStarts) break;
        }
        return true;
    };
    const std::size_t freedKept = FreedCellsKept(side);
    for (const auto& [run, cell] : runs) {
        const bool whole = alongRun(cell, [&](std::int64_t i, std::uint64_t span) {
            const std::uint64_t free = labels.Free[static_cast<std::size_t>(i)] & span;
            return (free & ~cellsAt(i)) == 0;
        });
        if (whole) {
            labels.RunSets[run] = set;
            continue;
        }
        const bool moved = alongRun(cell, [&](std::int64_t i, std::uint64_t span) {
            std::uint64_t& free = labels.Free[static_cast<std::size_t>(i)];
            const auto y = static_cast<std::int32_t>(i / words);
            const auto x0 = static_cast<std::int32_t>(64 * (i % words));
            for (std::uint64_t cells = free & span & cellsAt(i); cells; cells &= cells - 1) {
                if (labels.Freed.size() >= freedKept) return false;
                const int b = 63 - std::countr_zero(cells);
                try {
                    labels.Freed[CellKey(labels, x0 + b, y)] = set;
                } catch (const std::bad_alloc&) {
                    return false;
                }
                free &= ~(FirstCell >> b);
            }
            return true;
        });
        if (!moved) return false;
    }
    return true;
}

// The floods of one check, on the labels' scratch.
class Floods {
public:
    Floods(RegionLabels& labels, const AreaView& view, int floods)
        : labels_(labels), view_(view), words_(labels.WordsPerRow), floods_(floods) {
        for (int f = 0; f < floods_; ++f) {
            group_[f] = static_cast<std::uint8_t>(f);
            active_[f] = true;
        }
    }

    // NB: the scratch is left empty for the next check, however this one ends.
    ~Floods() {
        for (const FloodWord& word : labels_.FloodWords) labels_.FloodSlots[static_cast<std::size_t>(word.Index)] = 0;
        labels_.FloodWords.clear();
        for (auto& queue : labels_.FloodQueues) queue.clear();
    }

    Floods(const Floods&) = delete;
    Floods& operator=(const Floods&) = delete;

    bool Seed(int f, std::int32_t x, std::int32_t y) {
        return Add(f, static_cast<std::int64_t>(y) * words_ + (x >> 6), FirstCell >> (x & 63), true);
    }

    // Steps the floods in turn until at most one group spreads on; false
    // when that took more than the budget of steps, or memory ran out.
    bool Run(std::size_t budget) {
        std::size_t steps = 0;
        while (GroupsSpreading() > 1) {
            for (int f = 0; f < floods_; ++f) {
                if (!active_[f]) continue;
                // NB: first in, first out, so that sides joined close by
                // meet before either flood runs far.
                const std::vector<std::uint32_t>& queue = labels_.FloodQueues[f];
                if (heads_[f] == queue.size()) {
                    active_[f] = false;
                    continue;
                }
                if (++steps > budget) return false;
                const std::uint32_t word = queue[heads_[f]++];
                labels_.FloodWords[word].Queued &= ~(1u << f);
                if (!Spread(f, word)) return false;
            }
        }
        return true;
    }

    // Gives every group that stopped spreading (a part cut off) a region
    // of its own; false when the labels cannot hold it.
    bool LabelPartsCutOff();

private:
    int GroupOf(int f) const {
        while (group_[f] != f) f = group_[f];
        return f;
    }

    int GroupsSpreading() const {
        std::uint32_t groups = 0;
        for (int f = 0; f < floods_; ++f)
            if (active_[f]) groups |= 1u << GroupOf(f);
        return std::popcount(groups);
    }

    // The cells of group g in a word's record.
    std::uint64_t CellsOfGroup(const FloodWord& word, int g) const {
        std::uint64_t cells = 0;
        for (int f = 0; f < floods_; ++f)
            if (GroupOf(f) == g) cells |= word.Cells[f];
        return cells;
    }

    std::uint64_t CellsOfGroupAt(std::int64_t index, int g) const {
        const std::uint32_t slot = labels_.FloodSlots[static_cast<std::size_t>(index)];
        return slot == 0 ? 0 : CellsOfGroup(labels_.FloodWords[slot - 1], g);
    }

    // Flood f takes cells of word index; queued, unless it spreads from
    // that word right now. Notes the other groups' floods it meets there.
    bool Add(int f, std::int64_t index, std::uint64_t cells, bool queue) {
        if (cells == 0) return true;
        std::uint32_t slot = labels_.FloodSlots[static_cast<std::size_t>(index)];
        if (slot == 0) {
            if (labels_.FloodWords.size() >= NoSet - 1) return false;
            try {
                labels_.FloodWords.push_back(FloodWord{index, {}, 0});
            } catch (const std::bad_alloc&) {
                return false;
            }
            slot = static_cast<std::uint32_t>(labels_.FloodWords.size());
            labels_.FloodSlots[static_cast<std::size_t>(index)] = slot;
        }
        FloodWord& word = labels_.FloodWords[slot - 1];
        const std::uint64_t fresh = cells & ~word.Cells[f];
        if (fresh == 0) return true;
        word.Cells[f] |= fresh;
        for (int g = 0; g < floods_; ++g)
            if (g != f && (word.Cells[g] & fresh)) met_ |= 1u << g;
        if (!queue || (word.Queued & (1u << f))) return true;
        word.Queued |= 1u << f;
        try {
            labels_.FloodQueues[f].push_back(slot - 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Flood f spreads from one of its words: along the row within the
    // word, into the neighbouring words of the row, and up and down.
    bool Spread(int f, std::uint32_t at) {
        const FloodWord& word = labels_.FloodWords[at];
        const std::int64_t index = word.Index;
        const std::int64_t y = index / words_;
        const std::int64_t w = index % words_;
        // NB: held cells are free, so y lies inside the border ring and the
        // rows above and below are in the view.
        const std::uint64_t cells = SpreadAlongRow(word.Cells[f], FreeCells(view_, y, w));
        met_ = 0;
        bool stored = Add(f, index, cells, false);
        if ((cells & FirstCell) && w > 0) stored = stored && Add(f, index - 1, FreeCells(view_, y, w - 1) & 1, true);
        if ((cells & 1) && w + 1 < words_)
            stored = stored && Add(f, index + 1, FreeCells(view_, y, w + 1) & FirstCell, true);
        stored = stored && Add(f, index - words_, cells & FreeCells(view_, y - 1, w), true);
        stored = stored && Add(f, index + words_, cells & FreeCells(view_, y + 1, w), true);
        if (!stored) return false;
        Merge(f);
        return true;
    }

    // The groups flood f met are one part with its own; f stops where
    // another flood of that part spreads on, which will reach all f would.
    // NB: a flood that ended has filled its part, so the floods met are of
    // groups still spreading.
    void Merge(int f) {
        if (met_ == 0) return;
        for (int g = 0; g < floods_; ++g) {
            if (!(met_ & (1u << g))) continue;
            const int a = GroupOf(f);
            const int b = GroupOf(g);
            if (a != b) group_[std::max(a, b)] = static_cast<std::uint8_t>(std::min(a, b));
        }
        const int mine = GroupOf(f);
        for (int g = 0; g < floods_; ++g)
            if (g != f && active_[g] && GroupOf(g) == mine) {
                active_[f] = false;
                return;
            }
    }

    bool LabelPart(int g);

    RegionLabels& labels_;
    const AreaView& view_;
    const std::int64_t words_;
    const int floods_;
    std::uint8_t group_[MostSplitFloods] = {};
    bool active_[MostSplitFloods] = {};
    std::size_t heads_[MostSplitFloods] = {};
    std::uint32_t met_ = 0;
};

bool Floods::LabelPartsCutOff() {
    for (int g = 0; g < floods_; ++g) {
        if (GroupOf(g) != g) continue;
        bool spreading = false;
        for (int f = 0; f < floods_; ++f) spreading = spreading || (active_[f] && GroupOf(f) == g);
        if (!spreading && !LabelPart(g)) return false;
    }
    return true;
}

bool Floods::LabelPart(int g) {
    return LabelAsNewSet(
        labels_, view_.Side,
        [&](auto&& visit) {
            for (const FloodWord& word : labels_.FloodWords)
                if (!visit(word.Index, CellsOfGroup(word, g))) return false;
            return true;
        },
        [&](std::int64_t i) { return CellsOfGroupAt(i, g); });
}

}  // namespace

std::size_t SplitFloodSteps(const RegionLabels& labels) { return (labels.Free.size() + labels.RunSets.size()) / 2; }

bool FollowSplit(RegionLabels& labels, const AreaView& view, const std::int32_t* sides, const std::uint8_t* groups,
                 std::size_t count, int groupCount) {
    if (groupCount <= 1) return true;
    if (groupCount > MostSplitFloods) return false;
    if (labels.FloodSlots.size() != labels.Free.size()) {
        try {
            labels.FloodSlots.assign(labels.Free.size(), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    Floods floods(labels, view, groupCount);
    for (std::size_t i = 0; i < count; ++i)
        if (!floods.Seed(groups[i], sides[2 * i], sides[2 * i + 1])) return false;
    return floods.Run(SplitFloodSteps(labels)) && floods.LabelPartsCutOff();
}

bool LabelPocket(RegionLabels& labels, const AreaView& view, std::int32_t x0, std::int32_t y0,
                 const std::uint64_t* rows, std::int32_t count) {
    // A window row of 64 cells from x0 covers at most two words of the
    // labels: the word of x0 and, unless x0 starts a word, the next one.
    const std::int64_t words = labels.WordsPerRow;
    const std::int64_t w0 = x0 >> 6;
    const int shift = x0 & 63;
    const auto inWord = [&](std::int32_t r, std::int64_t w) -> std::uint64_t {
        if (r < 0 || r >= count) return 0;
        if (w == w0) return rows[r] >> shift;
        if (w == w0 + 1 && shift != 0 && w0 + 1 < words) return rows[r] << (64 - shift);
        return 0;
    };
    const std::int64_t first = static_cast<std::int64_t>(y0) * words;
    return LabelAsNewSet(
        labels, view.Side,
        [&](auto&& visit) {
            for (std::int32_t r = 0; r < count; ++r)
                for (std::int64_t w = w0; w <= w0 + 1 && w < words; ++w) {
                    const std::uint64_t cells = inWord(r, w);
                    if (cells && !visit(first + r * words + w, cells)) return false;
                }
            return true;
        },
        [&](std::int64_t i) {
            const std::int64_t r = i / words - y0;
            return r < 0 || r >= count ? std::uint64_t{0} : inWord(static_cast<std::int32_t>(r), i % words);
        });
}
