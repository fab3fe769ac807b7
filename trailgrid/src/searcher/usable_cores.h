// How many cores this process may run on.
#ifndef TRAILGRID_USABLE_CORES_H
#define TRAILGRID_USABLE_CORES_H

#include <cstddef>

// The cores of the process's CPU affinity mask (at least 1), which a
// container or taskset may keep below the machine's.
std::size_t UsableCores();

#endif
