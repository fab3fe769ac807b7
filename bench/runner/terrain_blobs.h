// Reproducible terrain for the weighted benchmarks: smooth blobs of costs.
#ifndef TRAILGRID_BENCH_TERRAIN_BLOBS_H
#define TRAILGRID_BENCH_TERRAIN_BLOBS_H

#include <cstdint>
#include <string>
#include <vector>

#include "workload.h"

// Costs for the workload's area, row-major in area coordinates: every cell
// 1, then width x height / 1024 blobs (at least 4), each a disc of the map
// with a centre uniform over the map, a radius uniform from 3 to
// max(3, min(width, height) / 16) and a cost uniform among 2, 4 and 8,
// later blobs over earlier ones. Only the map's free cells are coloured.
// The same seed gives the same terrain with every standard library.
std::vector<std::uint8_t> BlobTerrain(const Workload& workload, std::uint64_t seed);

// Lays costs into the workload's area and keeps them in the workload; false
// with error set when the library refuses.
bool LayTerrain(Workload& workload, std::vector<std::uint8_t> costs, std::string& error);

// The area's costs as text: the map's height rows of its width integers
// 0 to 255, 0 for a wall, in map coordinates.
bool WriteCosts(const Workload& workload, const std::string& path, std::string& error);

#endif
