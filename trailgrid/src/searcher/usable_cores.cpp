#include "searcher/usable_cores.h"

#include <sched.h>

std::size_t UsableCores() {
    // NB: the mask may be wider than cpu_set_t on machines with more than
    // 1024 CPUs; the call then fails with EINVAL and a larger set is tried.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) return 1;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) return count > 0 ? static_cast<std::size_t>(count) : 1;
    }
    return 1;
}
