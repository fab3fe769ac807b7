#include "region_labels.h"

#include <bit>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "area.h"

namespace {

constexpr std::uint64_t AllOnes = ~std::uint64_t{0};
constexpr std::uint32_t NoSet = ~std::uint32_t{0};
constexpr std::uint32_t ShortRun = 8;

// Eight bytes of a row as one big-endian word, the lowest x in bit 63.
// NB: memcpy keeps the load free of alignment and aliasing trouble; the
// compiler turns it and the swap into a single load and bswap.
inline std::uint64_t RowWordAt(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// The free cells of word w of row y, one bit each. NB: the last word of a
// row may reach into the next row or the padding after the bitmap; the mask
// counts those positions as walls.
inline std::uint64_t FreeCells(const AreaView& area, std::int64_t y, std::int64_t w) {
    const std::uint64_t walls = RowWordAt(area.RowBitmap + y * area.BytesPerRow + 8 * w);
    const std::int64_t inside = area.Side - 64 * w;
    return inside >= 64 ? ~walls : ~walls & ~(AllOnes >> inside);
}

std::uint32_t FindRun(std::uint32_t* links, std::uint32_t r) {
    while (links[r] != r) {
        links[r] = links[links[r]];
        r = links[r];
    }
    return r;
}

// Appends the runs of row y, a run that reaches the end of a word going on
// into the next.
void AddRowRuns(std::vector<FreeRun>& runs, const AreaView& area, std::int64_t y) {
    const std::int64_t words = (area.BytesPerRow + 7) / 8;
    bool open = false;
    for (std::int64_t w = 0; w < words; ++w) {
        std::uint64_t free = FreeCells(area, y, w);
        const bool carried = open;
        open = false;
        while (free) {
            const int begin = std::countl_zero(free);
            const int end = std::countl_zero(~free & (AllOnes >> begin));  // 64: reaches the word's end
            const auto x1 = static_cast<std::uint32_t>(64 * w + end);
            if (carried && begin == 0) {
                runs.back().End = x1;
            } else {
                runs.push_back(FreeRun{static_cast<std::uint32_t>(64 * w + begin), x1});
            }
            open = end == 64;
            free = open ? 0 : free & (AllOnes >> end);
        }
    }
}

// Links each run of a row to the runs above it that share a column: runs
// that touch only at a corner stay apart. NB: the lower root always wins, so
// every run links to a run before it; the region numbering relies on that.
void JoinRows(const FreeRun* runs, std::uint32_t* links, std::uint32_t above, std::uint32_t row,
              std::uint32_t end) {
    std::uint32_t i = above;
    for (std::uint32_t j = row; j < end; ++j) {
        links[j] = j;
        while (i < row && runs[i].End <= runs[j].Begin) ++i;
        std::uint32_t root = j;
        for (std::uint32_t k = i; k < row && runs[k].Begin < runs[j].End; ++k) {
            const std::uint32_t r = FindRun(links, k);
            if (r < root) {
                links[root] = r;
                root = r;
            } else if (r > root) {
                links[r] = root;
            }
        }
    }
}

std::int64_t CellIndex(const AreaView& area, std::int32_t x, std::int32_t y) {
    return static_cast<std::int64_t>(y) * area.Side + x;
}

bool IsFree(const AreaView& area, std::int32_t x, std::int32_t y) {
    return InArea(x, y, area.Side) && !WallAt(area, x, y);
}

// The region of a set. Reads only, so that many threads may ask at once.
std::uint32_t RegionOf(const RegionLabels& labels, std::uint32_t set) {
    while (labels.Parent[set] != set) set = labels.Parent[set];
    return set;
}

// The region of a set, halving the path to it: only while editing.
std::uint32_t FindRegion(RegionLabels& labels, std::uint32_t set) {
    while (labels.Parent[set] != set) {
        labels.Parent[set] = labels.Parent[labels.Parent[set]];
        set = labels.Parent[set];
    }
    return set;
}

// Joins two regions by rank, which bounds every path to about log2 of the
// sets, and returns the joined one.
std::uint32_t UniteRegions(RegionLabels& labels, std::uint32_t a, std::uint32_t b) {
    if (a == b) return a;
    if (labels.Rank[a] < labels.Rank[b]) std::swap(a, b);
    labels.Parent[b] = a;
    if (labels.Rank[a] == labels.Rank[b]) ++labels.Rank[a];
    return a;
}

constexpr std::int32_t SideX[4] = {0, 1, 0, -1};
constexpr std::int32_t SideY[4] = {-1, 0, 1, 0};

// A freed cell joins the regions of its free sides, or starts a region of
// its own; false when that region could not be stored.
bool JoinFreedCell(RegionLabels& labels, const AreaView& area, std::int32_t x, std::int32_t y) {
    std::uint32_t joined = NoSet;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t nx = x + SideX[i];
        const std::int32_t ny = y + SideY[i];
        if (WallAt(area, nx, ny)) continue;
        const std::uint32_t region = FindRegion(labels, labels.Cells[CellIndex(area, nx, ny)]);
        joined = joined == NoSet ? region : UniteRegions(labels, joined, region);
    }
    if (joined == NoSet) {
        joined = static_cast<std::uint32_t>(labels.Parent.size());
        if (joined == NoSet) return false;
        try {
            labels.Parent.push_back(joined);
            labels.Rank.push_back(0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    labels.Cells[CellIndex(area, x, y)] = joined;
    return true;
}

// Whether free ring cells, bit i for ring position i (clockwise from north,
// the sides at the even positions), hold every free side in one arc.
constexpr bool SidesInOneArc(unsigned ring) {
    if (ring == 0xFF) return true;
    int arcsWithSides = 0;
    for (int i = 0; i < 8; ++i) {
        const bool starts = (ring >> i & 1) && !(ring >> ((i + 7) % 8) & 1);
        if (!starts) continue;
        bool side = false;
        for (int j = i; ring >> (j % 8) & 1; ++j) side = side || j % 2 == 0;
        arcsWithSides += side;
    }
    return arcsWithSides <= 1;
}

static_assert(SidesInOneArc(0b00000000) && SidesInOneArc(0b00000001) && SidesInOneArc(0b00000111));
static_assert(!SidesInOneArc(0b00010001) && !SidesInOneArc(0b01010101) && SidesInOneArc(0b01111111));
static_assert(SidesInOneArc(0b00100010) && !SidesInOneArc(0b00110011));

// A new wall cannot split its region when its free sides stay joined
// through the free cells of the ring around it: any path through the cell
// can go round it instead.
bool CannotSplit(const AreaView& area, std::int32_t x, std::int32_t y) {
    constexpr std::int32_t RingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr std::int32_t RingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    unsigned ring = 0;
    for (int i = 0; i < 8; ++i)
        if (!WallAt(area, x + RingX[i], y + RingY[i])) ring |= 1u << i;
    return SidesInOneArc(ring);
}

enum class Joining { NotFree, Unknown, Joined, Apart };

Joining Join(TrailgridArea* area, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    if (!area) return Joining::NotFree;
    const AreaView view = ViewOf(area);
    if (!IsFree(view, x0, y0) || !IsFree(view, x1, y1)) return Joining::NotFree;
    const RegionLabels* labels = FreshLabels(area);
    if (!labels) return Joining::Unknown;
    const std::uint32_t a = RegionOf(*labels, labels->Cells[CellIndex(view, x0, y0)]);
    const std::uint32_t b = RegionOf(*labels, labels->Cells[CellIndex(view, x1, y1)]);
    return a == b ? Joining::Joined : Joining::Apart;
}

}  // namespace

bool LabelRegions(RegionLabels& labels, const AreaView& area) {
    if (area.Side > LargestLabelledSide) return false;
    const std::int64_t side = area.Side;
    std::vector<FreeRun>& runs = labels.Runs;
    std::vector<std::uint32_t>& links = labels.RunLinks;
    try {
        labels.Cells.resize(static_cast<std::size_t>(side * side + ShortRun));
        labels.RowStart.resize(static_cast<std::size_t>(side + 1));
        runs.clear();
        for (std::int64_t y = 0; y < side; ++y) {
            labels.RowStart[y] = static_cast<std::uint32_t>(runs.size());
            AddRowRuns(runs, area, y);
        }
        labels.RowStart[side] = static_cast<std::uint32_t>(runs.size());
        links.resize(runs.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::uint32_t* rowStart = labels.RowStart.data();
    JoinRows(runs.data(), links.data(), 0, 0, rowStart[1]);
    for (std::int64_t y = 1; y < side; ++y)
        JoinRows(runs.data(), links.data(), rowStart[y - 1], rowStart[y], rowStart[y + 1]);

    // Every link points to an earlier run, whose entry already holds its region.
    std::uint32_t regions = 0;
    for (std::uint32_t r = 0; r < links.size(); ++r) links[r] = links[r] == r ? regions++ : links[links[r]];
    try {
        labels.Parent.resize(regions);
        labels.Rank.assign(regions, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::iota(labels.Parent.begin(), labels.Parent.end(), std::uint32_t{0});

    // NB: a short run is written as a block of ShortRun cells, left to right:
    // what spills over is a wall or a cell that a later run writes again; the
    // spare cells after the last row take what spills from there.
    for (std::int64_t y = 0; y < side; ++y) {
        std::uint32_t* row = labels.Cells.data() + y * side;
        for (std::uint32_t r = rowStart[y]; r < rowStart[y + 1]; ++r) {
            std::uint32_t* cell = row + runs[r].Begin;
            const std::uint32_t region = links[r];
            if (runs[r].End - runs[r].Begin <= ShortRun) {
                for (std::uint32_t k = 0; k < ShortRun; ++k) cell[k] = region;
            } else {
                std::fill(cell, row + runs[r].End, region);
            }
        }
    }
    return true;
}

// NB: exactly one thread relabels for a given count; the others wait on the
// lock and then find the count stored.
const RegionLabels* FreshLabels(TrailgridArea* area) {
    if (area->Side > LargestLabelledSide) return nullptr;
    RegionLabels* labels = LabelsOf(area);
    if (!labels) return nullptr;
    const std::uint64_t edits = area->Edits.load(std::memory_order_acquire);
    if (labels->FreshAt.load(std::memory_order_acquire) == edits) return labels;
    const std::lock_guard<std::mutex> hold(labels->Relabelling);
    if (labels->FreshAt.load(std::memory_order_relaxed) == edits) return labels;
    if (!LabelRegions(*labels, ViewOf(area))) return nullptr;
    labels->Relabels.fetch_add(1, std::memory_order_relaxed);
    labels->FreshAt.store(edits, std::memory_order_release);
    return labels;
}

std::optional<bool> Connected(TrailgridArea* area, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                              std::int32_t y1) {
    switch (Join(area, x0, y0, x1, y1)) {
    case Joining::NotFree: return false;
    case Joining::Unknown: return std::nullopt;
    case Joining::Joined: return true;
    case Joining::Apart: return false;
    }
    return std::nullopt;
}

bool InDifferentRegions(TrailgridArea* area, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return Join(area, x0, y0, x1, y1) == Joining::Apart;
}

void FollowWallEdit(TrailgridArea* area, std::int32_t x, std::int32_t y, bool wasWall) {
    RegionLabels* labels = area->Labels.load(std::memory_order_acquire);
    if (!labels) return;
    const std::uint64_t edits = area->Edits.load(std::memory_order_relaxed);
    if (labels->FreshAt.load(std::memory_order_relaxed) != edits - 1) return;
    // A border cell is always a wall, so a cell that changes lies inside the
    // ring and its neighbours inside the area.
    const AreaView view = ViewOf(area);
    const bool isWall = WallAt(view, x, y) != 0;
    const bool kept = isWall == wasWall || (isWall ? CannotSplit(view, x, y) : JoinFreedCell(*labels, view, x, y));
    if (kept) labels->FreshAt.store(edits, std::memory_order_release);
}

RegionLabels* LabelsOf(TrailgridArea* area) {
    RegionLabels* labels = area->Labels.load(std::memory_order_acquire);
    if (labels) return labels;
    auto* made = new (std::nothrow) RegionLabels;
    if (!made) return nullptr;
    if (area->Labels.compare_exchange_strong(labels, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    delete made;
    return labels;
}

void DeleteLabels(TrailgridArea* area) { delete area->Labels.exchange(nullptr, std::memory_order_acq_rel); }
