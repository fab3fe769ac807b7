// The fuzzer's calls of the options record and the capabilities beside the
// Searcher's five searches: terrain costs, Find with its options (weights,
// agent sizes, closest cells, budgets, jump tables), slices, nearest of
// many, fields, line of sight, smoothing, any-angle searches and the
// batches of both. Each runs one decoded call on the library and holds the
// answer to the shared test support's plain references.
#ifndef TRAILGRID_FUZZ_CAPABILITY_CALLS_H
#define TRAILGRID_FUZZ_CAPABILITY_CALLS_H

#include <cstdint>
#include <string>

#include "call_decoder.h"
#include "reference_area.h"
#include "trailgrid/searcher.h"
#include "trailgrid/trailgrid.h"

// The area a call runs on: a live one and its model, or the null handle
// (model null).
struct Target {
    AreaHandle handle;
    ReferenceArea* model;
};

// What a call did that the session must know: the fault found (empty when
// every answer was right) and whether it selected the area, as edits do.
struct Outcome {
    std::string fault;
    bool selected = false;
};

Outcome RunCostEdit(Target area, const Call& call);
Outcome RunFind(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path);
Outcome RunSliced(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path);
Outcome RunNearest(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path);
Outcome RunField(trailgrid::Searcher& searcher, Target area, const Call& call);
Outcome RunSight(Target area, const Call& call);
Outcome RunSmooth(trailgrid::Searcher& searcher, Target area, const Call& call, PathList& path);
Outcome RunAnyAngle(Target area, const Call& call);
Outcome RunFindBatch(Target area, const Call& call);
Outcome RunAnyAngleBatch(Target area, const Call& call);

// How far this process's inputs reached into these calls, for the report at exit.
void ReportCapabilityReach();

#endif
