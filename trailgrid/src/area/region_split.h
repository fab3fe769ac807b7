// Regions split in place. A new wall whose free sides are not joined round
// it may cut its region in two or more. One flood per group of its sides
// (sides known joined share a group) spreads a row word at a time, the
// floods stepping in turn; floods that meet merge, since their sides are
// joined. A group whose floods all end first holds a part cut off, which
// gets a region of its own; the check stops when one group is still
// spreading, which keeps the old region. The cost is that of the parts cut
// off, not of the region: a dead end walled off costs its own cells.
#ifndef TRAILGRID_REGION_SPLIT_H
#define TRAILGRID_REGION_SPLIT_H

#include <cstddef>
#include <cstdint>

#include "area/area_view.h"
#include "area/region_labels.h"

// Brings labels that describe view before some new walls up with them, given
// the walls' free sides (count x, y pairs in sides, free cells of view) and
// the group of each [0 .. groups - 1, groups at most MostSplitFloods]. The
// walls must already be in view and no longer counted free by the labels
// (ForgetFreeCell). False when the floods took more steps than
// SplitFloodSteps allows, or memory ran out: the labels are then to be
// relabelled (they may have been changed in part).
bool FollowSplit(RegionLabels& labels, const AreaView& view, const std::int32_t* sides, const std::uint8_t* groups,
                 std::size_t count, int groupCount);

// Gives a part cut off that is known whole (a pocket: every free cell
// joined to it lies among its cells) a region of its own, with no flood:
// row r of count holds its cells of line y0 + r, cell x0 + b in bit 63 - b
// [free cells of view, no longer counted free where walls were added]. False
// when the labels cannot hold it: they are then to be relabelled.
bool LabelPocket(RegionLabels& labels, const AreaView& view, std::int32_t x0, std::int32_t y0,
                 const std::uint64_t* rows, std::int32_t count);

// The most flood steps (words spread) that one check takes before it gives
// up: about the work of a relabel, which then does better.
std::size_t SplitFloodSteps(const RegionLabels& labels);

#endif
