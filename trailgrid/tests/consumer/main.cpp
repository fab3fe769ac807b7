// A program outside the tree: creates an area, walls a cell and reads it back.
#include <trailgrid/trailgrid.h>

#include <cstdio>

int main() {
    AreaHandle area = CreateArea(16);
    if (!area) return 1;
    AddWall(5, 5, area);
    const bool ok = IsWall(5, 5, area) == 1 && IsWall(6, 5, area) == 0;
    DeleteArea(area);
    std::puts(ok ? "consumer ok" : "consumer wrong");
    return ok ? 0 : 1;
}
