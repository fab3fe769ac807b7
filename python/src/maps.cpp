// Areas from .map files and text, read by the library itself.
#include <string>

#include "binding.h"

namespace trailgrid_python {

void BindMaps(py::module_& module) {
    auto area = py::reinterpret_borrow<py::class_<Area>>(module.attr("Area"));
    area.def_static(
            "from_map_file",
            [](const std::string& path) { return AreaFromMap(trailgrid::AreaFromMapFile(path.c_str())); },
            py::arg("path"),
            "An area from a .map file, map cell (x, y) at (row y, col x); ValueError or OSError with the reason.")
        .def_static(
            "from_map_text",
            [](const std::string& text, const std::string& name) {
                return AreaFromMap(trailgrid::AreaFromMapText(text, name));
            },
            py::arg("text"), py::arg("name") = "map", "An area from the text of a .map; name begins its messages.");
}

}  // namespace trailgrid_python
