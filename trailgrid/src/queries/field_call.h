// The checks of a field's sources, options and buffers before it is filled.
#ifndef TRAILGRID_FIELD_CALL_H
#define TRAILGRID_FIELD_CALL_H

#include <cstddef>
#include <cstdint>

#include "area/area.h"
#include "queries/distance_field.h"
#include "trailgrid/searcher.h"

// Searcher::Field on area [null: refused], with scratch.
trailgrid::SearchAnswer MakeField(TrailgridArea* area, const PathPoint* sources, std::size_t count,
                                  const trailgrid::SearchOptions& options, const trailgrid::FieldBounds& bounds,
                                  double* distances, std::uint8_t* flow, std::size_t capacity,
                                  FieldScratch& scratch);

#endif
