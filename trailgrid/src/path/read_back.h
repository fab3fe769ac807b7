// The one read-back of a search's answer: its chain of records, from the
// goal's back to the start's, put into a path from start to goal.
#ifndef TRAILGRID_READ_BACK_H
#define TRAILGRID_READ_BACK_H

#include <optional>

#include "trailgrid/trailgrid.h"

// Fills the empty path with the points of the chain from goal on:
// pointOf(record) is a record's cell and before(record) the record before
// it, or none at the start. Each point goes in front of the one before, so
// the path runs from start to goal. May throw std::bad_alloc, leaving the
// path partly filled.
template <class Record, class PointOf, class Before>
void ReadBackChain(PathList& path, Record goal, PointOf pointOf, Before before) {
    for (std::optional<Record> at = goal; at; at = before(*at)) path.Insert() = pointOf(*at);
}

#endif
