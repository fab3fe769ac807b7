#include "area.h"

extern "C" TRAILGRID_API std::int32_t A_pathfind(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                 AreaHandle, PathList*) {
    return 0;
}
