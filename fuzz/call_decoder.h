// Turns the fuzzer's input bytes into a sequence of library calls. Each
// argument takes bytes of its own, most of them one: a coordinate takes one,
// two or five as its first byte says, and a batch as many coordinates as its
// count. A mutation of one of those bytes may shift the calls after it; any
// other changes one argument and leaves the calls after it in step.
#ifndef TRAILGRID_FUZZ_CALL_DECODER_H
#define TRAILGRID_FUZZ_CALL_DECODER_H

#include <cstddef>
#include <cstdint>

enum class CallKind : std::uint8_t {
    CreateArea,
    DeleteArea,
    AddWall,
    DeleteWall,
    IsWall,
    Scatter,  // rewrites every inner cell: wall with a given density
    Line,     // AddWall (or DeleteWall) along one of the eight directions
    JpsOnly,
    JpsPathfind,
    AStar,
    MakeSearcher,    // on a live area or the null handle; may take the place of one whose area is gone
    DropSearcher,
    SearcherSearch,  // any of its five searches, under either rule
    Connected,
    Batch,           // a few queries of one kind on one or two threads
    BulkEdit,        // walls added, cleared or placed from a bitmap over a rectangle
    LoadMap,         // an area from rows of bytes, a bitmap or .map text, flawed now and then
    CostEdit,        // a cell's, a rectangle's or a map's terrain costs, or their read-back
    Find,            // Searcher::Find with an options record
    Sliced,          // Searcher::Begin and Continue in slices, now and then edited between them
    Nearest,         // FindNearest or FindFromNearest over a few cells
    Field,           // a distance field, a flow field or both
    Sight,           // LineOfSight between cell centres or CornerLineOfSight between corners
    Smooth,          // an optimal path smoothed, or a list of cells of the caller's
    AnyAngle,        // AnyAngleSearcher::Find
    FindBatch,       // FindBatch of a few queries with an options record
    AnyAngleBatch,   // AnyAngleBatch of a few queries
};

// A coordinate relative to the side of the area it is used on, so that the
// same input stays meaningful whatever side the area was given.
struct Coordinate {
    enum class Kind : std::uint8_t { Inner, Ring, Outside, Raw };
    Kind kind;
    std::int32_t value;

    // The cell coordinate on an area of this side [side 8 or more].
    std::int32_t On(std::int32_t side) const;
};

inline constexpr int MaximumBatchQueries = 6;

// A search options record as bytes: bits 0 and 1 the strict rule and every
// cell, bits 2 and 3 the terrain search (0 and 3: none, 1 jump points, 2
// A*), bit 4 the closest cell, bit 5 the jump tables; maxRecords and
// agentSize keep their defaults unless bits 6 and 7 ask for a value, which
// is out of range now and then.
struct OptionBytes {
    std::uint8_t bits = 0;
    std::int64_t maxRecords = INT64_MAX;
    std::int32_t agentSize = 1;
};

struct Call {
    CallKind kind;
    std::int32_t side;  // CreateArea
    // Which area: taken modulo (live areas + 1); the extra value is the
    // null handle. DeleteArea takes it modulo the live areas.
    std::uint8_t area;
    Coordinate x, y;          // the cell, or the start of a search or line
    Coordinate goalX, goalY;  // searches
    bool withList;            // searches: a list, or a null one
    std::uint8_t seed, density;  // Scatter
    std::uint8_t direction, length;  // Line; direction 8 and above carve
    // The Searcher calls. searcher is taken modulo the Searchers made.
    std::uint8_t searcher;
    std::uint8_t searchKind;  // a trailgrid::SearchKind
    bool strict;              // the corner rule
    bool byKind;              // through Searcher::Search instead of the named method
    bool withLength;
    // Batch: its thread count and queries, each four coordinates in the order
    // start x, start y, goal x, goal y.
    std::uint8_t threads;
    std::uint8_t queryCount;
    Coordinate queries[MaximumBatchQueries][4];
    // BulkEdit: what it does (add, clear, place), the rectangle's size (zero,
    // negative and far beyond the area too; x and y are its corner) and the
    // bitmap's bytes per row beyond the least (-1: one short; null bits when
    // noBits). LoadMap: the format, the size, the flaw, and the cells from
    // seed and density.
    std::uint8_t edit;
    std::int64_t width, height;
    std::int32_t rowPadding;
    bool noBits;
    std::uint8_t format, flaw;
    // The calls of the options record. Nearest and Field take their cells
    // from queries (x, y of each); Field its rectangle from x, y, width and
    // height, and its farthest distance from density.
    OptionBytes options;
    std::int32_t cost;        // CostEdit: out of 1 to 255 now and then
    std::int64_t slice;       // Sliced: records per slice; FindBatch and AnyAngleBatch: unused
    std::uint8_t interrupt;   // Sliced: another search or an edit between slices; Nearest: which way
};

class CallDecoder {
public:
    CallDecoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Decodes the next call; false when the input holds no complete call.
    bool Next(Call& call);

private:
    std::uint8_t Byte();
    Coordinate ReadCoordinate();
    // x and y; then goalX and goalY as well.
    void ReadCell(Call& call);
    void ReadEndpoints(Call& call);
    // searchKind and strict from one byte whose higher digits say more.
    void ReadKindAndRule(Call& call, std::uint8_t how);
    OptionBytes ReadOptions();
    // queryCount cells, or queries of four coordinates.
    void ReadCells(Call& call, int coordinates);
    // A rectangle's side: mostly small, now and then zero, negative or huge.
    std::int64_t ReadSize();

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool exhausted_ = false;
};

#endif
