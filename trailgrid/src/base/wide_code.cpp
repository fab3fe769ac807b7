#include "base/wide_code.h"

#include <cstdlib>
#include <cstring>

bool WideCodeWanted(const char* portableSetting, bool cpuHasLevel3) {
    const bool portable = portableSetting && *portableSetting && std::strcmp(portableSetting, "0") != 0;
    return cpuHasLevel3 && !portable;
}

bool WideCodeEnabled() {
#if TRAILGRID_HAS_WIDE_CODE
    static const bool enabled = WideCodeWanted(std::getenv("TRAILGRID_PORTABLE"),
                                               __builtin_cpu_supports("x86-64-v3"));
    return enabled;
#else
    return false;
#endif
}
