"""The picture in docs/python.md: den520d and three of its longest scenario
paths, drawn by trailgrid.plot.

    PYTHONPATH=build/rel/python python3 python/bench/picture.py MAPS_DIR docs/python-plot.png
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import trailgrid  # noqa: E402

maps, out = sys.argv[1], sys.argv[2]
area = trailgrid.Area.from_map_file(f"{maps}/den520d.map")
with open(f"{maps}/den520d.map.scen") as f:
    rows = [line.split("\t") for line in f.read().splitlines()[1:] if line.strip()]
rows.sort(key=lambda r: -float(r[8]))
# (row, col) = (y, x) of the scenario lines
ends = [((int(r[5]), int(r[4])), (int(r[7]), int(r[6]))) for r in rows[0:60:20]]
paths = [area.optimal(start, goal, every_cell=True) for start, goal in ends]
fig, ax = plt.subplots(figsize=(6, 6))
trailgrid.plot(area, path=[p for p in paths if p], ax=ax)
ax.set_title("den520d: optimal paths from trailgrid.plot")
ax.set_xticks([])
ax.set_yticks([])
fig.tight_layout()
fig.savefig(out, dpi=100)
print([(p.status.name, round(p.length, 2)) for p in paths])
