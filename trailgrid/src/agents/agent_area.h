// The one place where a search of the optimal family picks what it reads
// for an agent size: the area itself for size one, the size's fit map (as
// an area whose walls are the blocked positions) for larger ones, with the
// endpoint rule and the region labels of that size.
#ifndef TRAILGRID_AGENT_AREA_H
#define TRAILGRID_AGENT_AREA_H

#include <cstdint>

#include "area/area.h"
#include "area/fit_maps.h"
#include "trailgrid/searcher.h"

// What a search of one agent size reads.
struct AgentArea {
    AreaView View;
    FitMap* Map = nullptr;  // null for size one
};

enum class AgentSetup {
    Ready,
    Refused,      // a size outside [1 .. LargestAgentSize], or an agent of an endpoint off the inner cells
    OutOfMemory,  // the fit map could not be made
};

// Checks the endpoints of query for agents of size on area [live] and
// finds the view to search. Size one is the area exactly as it always was.
AgentSetup SetUpAgentArea(TrailgridArea* area, std::int32_t size, const trailgrid::Query& query, AgentArea& out);

// Whether both endpoints are free positions that the size's region labels
// put apart: no search of that size can join them.
bool AgentsApart(TrailgridArea* area, AgentArea& sized, const trailgrid::Query& query);

#endif
