#include "area/area.h"

extern "C" TRAILGRID_API std::int32_t AreaSide(AreaHandle area) {
    if (!area) return 0;
    SelectArea(area);
    return area->Side;
}
