// Areas from numpy arrays of walls: construction, the walls view, edits and
// pickling (what a Dask worker receives).
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "binding.h"

namespace trailgrid_python {

namespace {

// NB: the library takes sides up to 2^16 here: the bitmaps of a larger area
// alone would take 1 GiB or more.
constexpr std::int64_t kMaxSide = std::int64_t{1} << 16;

std::int32_t SideFor(std::int64_t rows, std::int64_t cols) {
    const std::int64_t need = (rows > cols ? rows : cols) + 2;
    std::int64_t side = 8;
    while (side < need) side *= 2;
    return static_cast<std::int32_t>(side);
}

std::string ShapeText(std::int64_t rows, std::int64_t cols) {
    return "(" + std::to_string(rows) + ", " + std::to_string(cols) + ")";
}

// The walls argument as a 2-D bool array, with the errors a caller can fix.
py::array WallsArgument(py::handle value) {
    if (!py::isinstance<py::array>(value))
        throw py::type_error("walls: expected a 2-D numpy array of bool, got " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    py::array walls = py::reinterpret_borrow<py::array>(value);
    if (walls.dtype().kind() != 'b')
        throw py::type_error("walls: expected dtype bool (True for a wall), got " +
                             std::string(py::str(walls.dtype())));
    if (walls.ndim() != 2)
        throw py::value_error("walls: expected 2 dimensions, got " + std::to_string(walls.ndim()));
    if (walls.shape(0) < 1 || walls.shape(1) < 1)
        throw py::value_error("walls: expected at least one row and one column, got shape " +
                              ShapeText(walls.shape(0), walls.shape(1)));
    if (walls.shape(0) > kMaxSide - 2 || walls.shape(1) > kMaxSide - 2)
        throw py::value_error("walls: at most " + std::to_string(kMaxSide - 2) + " rows and columns, got shape " +
                              ShapeText(walls.shape(0), walls.shape(1)));
    return walls;
}

std::unique_ptr<Area> AreaFromArray(py::handle value) {
    py::array walls = WallsArgument(value);
    const auto* data = static_cast<const std::uint8_t*>(walls.data());
    return std::make_unique<Area>(walls.shape(0), walls.shape(1), data, walls.strides(0), walls.strides(1));
}

// The walls as bits, row-major, the lowest bit first: an eighth of the bytes.
py::bytes PackedWalls(const Area& area) {
    const std::vector<std::uint8_t>& walls = area.Walls();
    std::string bits((walls.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (walls[i]) bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    return py::bytes(bits);
}

std::unique_ptr<Area> AreaFromPacked(const py::tuple& state) {
    if (state.size() != 3) throw py::value_error("Area state: expected (rows, cols, bits)");
    const auto rows = state[0].cast<std::int64_t>();
    const auto cols = state[1].cast<std::int64_t>();
    const auto bits = state[2].cast<std::string>();
    if (rows < 1 || cols < 1 || rows > kMaxSide - 2 || cols > kMaxSide - 2 ||
        static_cast<std::int64_t>(bits.size()) != (rows * cols + 7) / 8)
        throw py::value_error("Area state: the bits do not match the shape " + ShapeText(rows, cols));
    std::vector<std::uint8_t> walls(static_cast<std::size_t>(rows * cols));
    for (std::size_t i = 0; i < walls.size(); ++i)
        walls[i] = static_cast<std::uint8_t>((static_cast<unsigned char>(bits[i / 8]) >> (i % 8)) & 1);
    return std::make_unique<Area>(rows, cols, walls.data(), cols, 1);
}

void CheckEditable(const Area& area) {
    if (area.Busy())
        throw std::runtime_error("area: cannot edit walls while a batch searches this area on another thread");
}

}  // namespace

Area::Area(std::int64_t rows, std::int64_t cols, const std::uint8_t* walls, std::int64_t rowStride,
           std::int64_t colStride)
    : rows_(rows), cols_(cols), side_(SideFor(rows, cols)), walls_(static_cast<std::size_t>(rows * cols)) {
    handle_ = CreateArea(side_);
    if (handle_ == nullptr) throw std::bad_alloc();
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const bool wall = walls[r * rowStride + c * colStride] != 0;
            walls_[static_cast<std::size_t>(r * cols + c)] = wall;
            if (wall) AddWall(static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(r + 1), handle_);
        }
    }
    // The cells between the array and the border ring.
    for (std::int32_t y = 1; y < side_ - 1; ++y)
        for (std::int32_t x = y <= rows ? static_cast<std::int32_t>(cols) + 1 : 1; x < side_ - 1; ++x)
            AddWall(x, y, handle_);
    searcher_ = trailgrid::Searcher(handle_);
    if (searcher_.Area() == nullptr) {
        DeleteArea(handle_);
        throw std::bad_alloc();
    }
}

Area::~Area() {
    searcher_ = trailgrid::Searcher(nullptr);
    DeleteArea(handle_);
}

void Area::Set(std::int64_t row, std::int64_t col, bool wall) {
    const auto x = static_cast<std::int32_t>(col + 1);
    const auto y = static_cast<std::int32_t>(row + 1);
    if (wall) AddWall(x, y, handle_); else DeleteWall(x, y, handle_);
    walls_[static_cast<std::size_t>(row * cols_ + col)] = wall;
}

void BindArea(py::module_& module) {
    py::class_<Area>(module, "Area", R"doc(
A grid of free and wall cells for path searches, from a 2-D numpy array of bool
(True for a wall) of any shape, in the array's own (row, column) coordinates.
Paths move between the eight neighbours of a cell and stay inside the array.)doc")
        .def(py::init(&AreaFromArray), py::arg("walls"))
        .def_property_readonly("shape", [](const Area& a) { return py::make_tuple(a.Rows(), a.Cols()); })
        .def_property_readonly("side", &Area::Side, "The side of the library's area that holds the array.")
        .def_property_readonly(
            "walls",
            [](py::object self) {
                const Area& a = self.cast<const Area&>();
                py::array view(py::dtype::of<bool>(), {a.Rows(), a.Cols()},
                               {a.Cols(), std::int64_t{1}}, a.Walls().data(), self);
                // NB: a view into the area's own copy, read-only: edits go through the area.
                py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
                return view;
            },
            "A read-only view of the walls (True for a wall); it follows the area's edits.")
        .def(
            "_set_cell",
            [](Area& a, py::handle row, py::handle col, bool wall) {
                const Cell cell = CellArgument(a, py::make_tuple(row, col), "index");
                CheckEditable(a);
                a.Set(cell.Row, cell.Col, wall);
            },
            py::arg("row"), py::arg("col"), py::arg("wall"))
        .def(
            "_set_cells",
            [](Area& a, const py::array_t<std::int64_t>& rows, const py::array_t<std::int64_t>& cols,
               const py::array_t<bool>& walls) {
                if (rows.ndim() != 1 || cols.ndim() != 1 || walls.ndim() != 1 || rows.size() != cols.size() ||
                    rows.size() != walls.size())
                    throw py::value_error("_set_cells: rows, cols and walls must be 1-D and of one length");
                CheckEditable(a);
                auto r = rows.unchecked<1>();
                auto c = cols.unchecked<1>();
                auto w = walls.unchecked<1>();
                for (py::ssize_t i = 0; i < r.shape(0); ++i)
                    if (r(i) < 0 || r(i) >= a.Rows() || c(i) < 0 || c(i) >= a.Cols())
                        throw py::value_error("_set_cells: cell (" + std::to_string(r(i)) + ", " +
                                              std::to_string(c(i)) + ") is outside the shape " +
                                              ShapeText(a.Rows(), a.Cols()));
                for (py::ssize_t i = 0; i < r.shape(0); ++i) a.Set(r(i), c(i), w(i));
            },
            py::arg("rows"), py::arg("cols"), py::arg("walls"))
        .def(py::pickle([](const Area& a) { return py::make_tuple(a.Rows(), a.Cols(), PackedWalls(a)); },
                        &AreaFromPacked));
}

}  // namespace trailgrid_python
