// The trailgrid Python module: each capability binds its own calls from a
// file of its own; the pure-Python parts (edits by index, batches' result,
// Dask, plot) are in the package beside it.
#include "binding.h"

PYBIND11_MODULE(_trailgrid, module) {
    module.doc() = "trailgrid's searches on numpy arrays of walls";
    trailgrid_python::BindArea(module);
    trailgrid_python::BindSearch(module);
    trailgrid_python::BindBatch(module);
    trailgrid_python::BindMaps(module);
    trailgrid_python::BindAnyAngle(module);
    trailgrid_python::BindFields(module);
    trailgrid_python::BindTerrain(module);
    trailgrid_python::BindQueries(module);
}
