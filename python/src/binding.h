// The Python module's shared parts: the area object that every capability's
// file binds its calls on, and the conversions between numpy's (row, column)
// and the library's (x, y).
#ifndef TRAILGRID_PYTHON_BINDING_H
#define TRAILGRID_PYTHON_BINDING_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "trailgrid/searcher.h"

namespace trailgrid_python {

namespace py = pybind11;

// A caller's 2-D array of walls inside a library area. NB: cell (row, col)
// of the array is cell (col + 1, row + 1) of the area, whose side is the
// power of two that holds the array and the border ring; the cells past the
// array's last row and column are walls, so no path leaves the array.
class Area {
public:
    Area(std::int64_t rows, std::int64_t cols, const std::uint8_t* walls, std::int64_t rowStride,
         std::int64_t colStride);
    ~Area();
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    std::int64_t Rows() const { return rows_; }
    std::int64_t Cols() const { return cols_; }
    std::int32_t Side() const { return side_; }
    AreaHandle Handle() const { return handle_; }
    trailgrid::Searcher& OwnSearcher() { return searcher_; }
    // One byte per cell, row-major, 1 for a wall: what walls shows.
    const std::vector<std::uint8_t>& Walls() const { return walls_; }

    // Makes cell (row, col) a wall or free [inside the shape, checked by the caller].
    void Set(std::int64_t row, std::int64_t col, bool wall);

    // Searches that run without the GIL hold the area busy; edits refuse
    // meanwhile, since the library's searches need walls that stay as they are.
    void BeginSearch() { busy_.fetch_add(1, std::memory_order_acq_rel); }
    void EndSearch() { busy_.fetch_sub(1, std::memory_order_acq_rel); }
    bool Busy() const { return busy_.load(std::memory_order_acquire) != 0; }

private:
    std::int64_t rows_;
    std::int64_t cols_;
    std::int32_t side_ = 0;
    AreaHandle handle_ = nullptr;
    std::vector<std::uint8_t> walls_;
    trailgrid::Searcher searcher_{nullptr};
    std::atomic<int> busy_{0};
};

// Keeps an area busy for a scope.
class BusyScope {
public:
    explicit BusyScope(Area& area) : area_(area) { area_.BeginSearch(); }
    ~BusyScope() { area_.EndSearch(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Area& area_;
};

// A (row, col) pair from any sequence of two integers; raises ValueError
// (naming what) when it is outside the area's shape and TypeError when it is
// no pair of integers.
struct Cell {
    std::int32_t Row;
    std::int32_t Col;
};
Cell CellArgument(const Area& area, py::handle value, const char* what);

// The library's corner rule from a keyword: "corner", "strict" or a Rule.
trailgrid::CornerRule RuleArgument(py::handle value);

// Turns a library path into an (N, 2) array of (row, col).
py::array_t<std::int32_t> PointsArray(const PathList& path);

// The status enum (a Python IntEnum) member for a library result.
py::object StatusObject(trailgrid::SearchResult result);

// Each capability's bindings, one file each.
void BindArea(py::module_& module);
void BindSearch(py::module_& module);
void BindBatch(py::module_& module);

}  // namespace trailgrid_python

#endif
