#include "trailgrid/fault_point.h"

namespace {

// NB: per thread, so that a test arms the faults of the one thread it wants
// to fail while searches on other threads run untouched.
thread_local std::int32_t countdown[static_cast<int>(FaultSite::Count)] = {};

}  // namespace

extern "C" void Faults_Arm(FaultSite site, std::int32_t n) {
    countdown[static_cast<int>(site)] = n;
}

extern "C" void Faults_DisarmAll() {
    for (std::int32_t& n : countdown) n = 0;
}

extern "C" bool Faults_Hit(FaultSite site) {
    std::int32_t& n = countdown[static_cast<int>(site)];
    if (n == 0) return false;
    return --n == 0;
}
