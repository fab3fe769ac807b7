// Notices wall edits of an area made while a Searcher searched it. They are
// outside the contract, but most of them show in the area's edit counter,
// read before and after the search: two loads per search. An edit whose
// count lands after the second load goes unseen.
#ifndef TRAILGRID_EDIT_WATCH_H
#define TRAILGRID_EDIT_WATCH_H

#include <atomic>
#include <cstdint>

#include "area/area.h"

class EditWatch {
public:
    explicit EditWatch(const TrailgridArea& area)
        : area_(area), before_(Count(area)) {}

    // Whether the area was edited since the watch began; says so through the
    // message handler when it was.
    bool Edited() const {
        // NB: the fence keeps the search's reads of the bitmaps before the
        // second load of the counter.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Count(area_) == before_) return false;
        ReportEdit();
        return true;
    }

private:
    static void ReportEdit();
    // Wall and cost edits alike: only the weighted searches read costs, but
    // either is an edit of the area under its threads contract.
    static std::uint64_t Count(const TrailgridArea& area) {
        return area.Edits.load(std::memory_order_acquire) + area.CostEdits.load(std::memory_order_acquire);
    }

    const TrailgridArea& area_;
    std::uint64_t before_;
};

#endif
