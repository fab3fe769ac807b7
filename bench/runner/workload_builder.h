// Builds the workload that the command line asks for: a map with its
// scenario or random queries, or one of the demo's generated areas.
#ifndef TRAILGRID_BENCH_WORKLOAD_BUILDER_H
#define TRAILGRID_BENCH_WORKLOAD_BUILDER_H

#include <optional>
#include <string>

#include "options.h"
#include "workload.h"

// On failure (a bad file, an area the library refuses) returns none and
// sets error.
std::optional<Workload> BuildWorkload(const Options& options, std::string& error);

#endif
