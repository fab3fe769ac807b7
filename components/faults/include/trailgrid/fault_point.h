// Allocation fault points of the components. Release builds compile them to
// "never fails"; the test build of the components (TRAILGRID_FAULTS) can be
// told to fail the n-th next call of an operation, so that the searches'
// failure paths run against real components.
#ifndef TRAILGRID_FAULT_POINT_H
#define TRAILGRID_FAULT_POINT_H

#include <cstdint>

enum class FaultSite : std::int32_t { HeapNew, HeapAddElement, HashNew, HashAdd, Count };

#if defined(TRAILGRID_FAULTS)
extern "C" {
// The countdowns belong to the calling thread: arming fails the calling
// thread's calls only.
// Fails the n-th next call at site (1: the next one); n = 0 disarms it.
__attribute__((visibility("default"))) void Faults_Arm(FaultSite site, std::int32_t n);
__attribute__((visibility("default"))) void Faults_DisarmAll();
__attribute__((visibility("default"))) bool Faults_Hit(FaultSite site);
}
inline bool FaultPoint(FaultSite site) { return Faults_Hit(site); }
#else
constexpr bool FaultPoint(FaultSite) { return false; }
#endif

#endif
