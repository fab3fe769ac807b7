#include "area.h"

extern "C" TRAILGRID_API std::int32_t JPS_ONLY(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                               AreaHandle, PathList*) {
    return 0;
}

extern "C" TRAILGRID_API std::int32_t JPS_pathfind(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                   AreaHandle, PathList*) {
    return 0;
}
