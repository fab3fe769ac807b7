"""The Python module's speed beside scikit-image and beside its own C++ core.

    python3 python/bench/speed.py --build build/rel [--maps DIR] [--queries N] [--rounds R]

Run it pinned to one core (scripts/python-speed does). Three figures, each
measured interleaved so that the machine's noise falls on both sides alike:
- per map, area.optimal against skimage.graph.route_through_array(
  fully_connected=True, geometric=True) on the same scenario queries,
  alternating the whole set of queries round by round (--alternate: query
  by query);
- a one-step query from Python against Searcher::Find from C++
  (python_parity_bench), alternating whole runs;
- a single-threaded batch's time per query from Python against the C++
  SearchBatch, alternating whole runs.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

MAPS = ["Aftershock", "Berlin_1_256", "den520d"] + [f"maze512-{w}-0" for w in (1, 2, 4, 8, 16, 32)]


def load_map(path):
    with open(path) as f:
        lines = f.read().split("\n")
    height = int(next(l for l in lines if l.startswith("height")).split()[1])
    width = int(next(l for l in lines if l.startswith("width")).split()[1])
    start = lines.index("map") + 1
    rows = [l[:width] for l in lines[start : start + height]]
    chars = np.array([list(r) for r in rows])
    return ~np.isin(chars, [".", "G", "S"])


def load_queries(path, count):
    """count scenario queries spread evenly over the file, as (row, col) pairs."""
    with open(path) as f:
        rows = [l.split("\t") for l in f.read().splitlines()[1:] if l.strip()]
    picked = [rows[int(i)] for i in np.linspace(0, len(rows) - 1, count)]
    return np.array([[int(r[5]), int(r[4]), int(r[7]), int(r[6])] for r in picked], dtype=np.int64)


def versus_skimage(trailgrid, walls, queries, rounds, alternate):
    """Mean time per query of each side, the median over rounds. Each round
    runs every query on one side, then every query on the other; with
    alternate, query by query instead, so that every one of ours starts with
    the caches that scikit-image's pass left."""
    from skimage.graph import route_through_array

    area = trailgrid.Area(walls)
    costs = np.where(walls, np.inf, 1.0)
    ends = [((int(q[0]), int(q[1])), (int(q[2]), int(q[3]))) for q in queries]
    lengths = [area.optimal(start, goal).length for start, goal in ends]  # NB: memory grown before timing
    ours, theirs, same = [], [], 0

    def one_ours(start, goal):
        t0 = time.perf_counter()
        area.optimal(start, goal)
        return time.perf_counter() - t0

    def one_theirs(start, goal):
        t0 = time.perf_counter()
        _, cost = route_through_array(costs, start, goal, fully_connected=True, geometric=True)
        return time.perf_counter() - t0, cost

    for r in range(rounds):
        a = b = 0.0
        if alternate:
            for (start, goal), length in zip(ends, lengths):
                a += one_ours(start, goal)
                t, cost = one_theirs(start, goal)
                b += t
                same += r == 0 and abs(cost - length) < 1e-6
        else:
            a = sum(one_ours(start, goal) for start, goal in ends)
            for (start, goal), length in zip(ends, lengths):
                t, cost = one_theirs(start, goal)
                b += t
                same += r == 0 and abs(cost - length) < 1e-6
        ours.append(a / len(ends))
        theirs.append(b / len(ends))
    return statistics.median(ours), statistics.median(theirs), same


def cpp_rates(bench, map_path, queries_path):
    out = subprocess.run(
        [bench, "--benchmark_format=json", "--benchmark_min_time=0.3", map_path, queries_path],
        capture_output=True, text=True, check=True,
    ).stdout
    runs = json.loads(out)["benchmarks"]
    return {r["name"]: 1.0 / r["items_per_second"] for r in runs}


def python_one_step(area, queries, calls):
    pairs = [((int(q[0]), int(q[1])), (int(q[2]), int(q[3]))) for q in queries]
    n = len(pairs)
    t0 = time.perf_counter()
    for i in range(calls):
        s, g = pairs[i % n]
        area.optimal(s, g)
    return (time.perf_counter() - t0) / calls


def python_batch(area, queries, repeats):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        area.batch(queries, "optimal", threads=1)
        best = min(best, time.perf_counter() - t0)
    return best / len(queries)


def one_step_queries(walls, count, rng):
    free = np.argwhere(~walls[:, :-1] & ~walls[:, 1:])
    picked = free[rng.integers(0, len(free), count)]
    return np.column_stack([picked, picked[:, 0], picked[:, 1] + 1]).astype(np.int64)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--maps", default=os.path.join(os.path.dirname(__file__), "../../../shared/maps"))
    parser.add_argument("--queries", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--skimage-rounds", type=int, default=3)
    parser.add_argument("--alternate", action="store_true", help="alternate query by query")
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import trailgrid

    print("| map | queries | trailgrid per query (ms) | scikit-image per query (ms) | ratio | equal lengths |")
    print("|---|---|---|---|---|---|")
    for name in MAPS:
        walls = load_map(os.path.join(args.maps, f"{name}.map"))
        queries = load_queries(os.path.join(args.maps, f"{name}.map.scen"), args.queries)
        ours, theirs, same = versus_skimage(trailgrid, walls, queries, args.skimage_rounds, args.alternate)
        print(f"| {name} | {len(queries)} | {ours * 1e3:.3f} | {theirs * 1e3:.1f} | {theirs / ours:.0f}x | "
              f"{same} of {len(queries)} |", flush=True)

    bench = os.path.join(args.build, "bench", "python_parity_bench")
    map_path = os.path.join(args.maps, "den520d.map")
    walls = load_map(map_path)
    area = trailgrid.Area(walls)
    rng = np.random.default_rng(7)
    steps = one_step_queries(walls, 1000, rng)
    batch = load_queries(os.path.join(args.maps, "den520d.map.scen"), 2000)
    with tempfile.TemporaryDirectory() as tmp:
        steps_path, batch_path = os.path.join(tmp, "steps"), os.path.join(tmp, "batch")
        np.savetxt(steps_path, steps, fmt="%d")
        np.savetxt(batch_path, batch, fmt="%d")
        step_ratios, batch_ratios, py_step, cpp_step, py_batch, cpp_batch = [], [], [], [], [], []
        for _ in range(args.rounds):
            cpp_step.append(cpp_rates(bench, map_path, steps_path)["OneQueryAtATime"])
            py_step.append(python_one_step(area, steps, 200000))
            cpp_batch.append(cpp_rates(bench, map_path, batch_path)["BatchOnOneThread"])
            py_batch.append(python_batch(area, batch, 3))
            step_ratios.append(py_step[-1] / cpp_step[-1])
            batch_ratios.append(py_batch[-1] / cpp_batch[-1])
    print()
    print("| den520d | Python (us per query) | C++ (us per query) | Python / C++ (median of rounds) |")
    print("|---|---|---|---|")
    print(f"| one-step query, one call each | {statistics.median(py_step) * 1e6:.3f} | "
          f"{statistics.median(cpp_step) * 1e6:.3f} | {statistics.median(step_ratios):.2f} |")
    print(f"| batch of {len(batch)} scenario queries, one thread | {statistics.median(py_batch) * 1e6:.2f} | "
          f"{statistics.median(cpp_batch) * 1e6:.2f} | {statistics.median(batch_ratios):.3f} |")


if __name__ == "__main__":
    main()
