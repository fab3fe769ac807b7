"""Plain references the module's answers are judged by: an octile Dijkstra
under both corner rules, reachability by flood fill, the step rule, and the
C++ answers of the same queries (trailgrid-python-answers)."""

import heapq
import math
import os
import subprocess
from collections import deque

import numpy as np
import pytest

import trailgrid

SQRT2 = math.sqrt(2.0)


def random_walls(rng, max_side=40):
    """A random grid: any shape up to max_side, a random share of walls."""
    rows = int(rng.integers(1, max_side + 1))
    cols = int(rng.integers(1, max_side + 1))
    density = float(rng.choice([0.0, 0.1, 0.25, 0.4]))
    return rng.random((rows, cols)) < density


def random_cell(rng, walls, free=True):
    cells = np.argwhere(~walls if free else np.ones_like(walls))
    if len(cells) == 0:
        return None
    return tuple(int(v) for v in cells[rng.integers(len(cells))])


def diagonal_allowed(walls, a, b, rule):
    """Whether the diagonal step a -> b passes its two side cells under rule."""
    side1 = walls[a[0], b[1]]
    side2 = walls[b[0], a[1]]
    return not (side1 or side2) if rule == "strict" else not (side1 and side2)


def neighbours(walls, cell, rule):
    rows, cols = walls.shape
    r, c = cell
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            if dr == 0 and dc == 0:
                continue
            n = (r + dr, c + dc)
            if not (0 <= n[0] < rows and 0 <= n[1] < cols) or walls[n]:
                continue
            if dr != 0 and dc != 0 and not diagonal_allowed(walls, cell, n, rule):
                continue
            yield n, (SQRT2 if dr != 0 and dc != 0 else 1.0)


def octile_costs(walls, start, rule):
    """Least octile cost from the free cell start to every cell (inf where none leads)."""
    cost = np.full(walls.shape, np.inf)
    cost[start] = 0.0
    heap = [(0.0, start)]
    while heap:
        d, cell = heapq.heappop(heap)
        if d > cost[cell]:
            continue
        for n, step in neighbours(walls, cell, rule):
            if d + step < cost[n]:
                cost[n] = d + step
                heapq.heappush(heap, (d + step, n))
    return cost


def reachable(walls, start):
    """The free cells joined to the free cell start (straight steps suffice)."""
    seen = np.zeros(walls.shape, dtype=bool)
    seen[start] = True
    todo = deque([start])
    rows, cols = walls.shape
    while todo:
        r, c = todo.popleft()
        for n in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)):
            if 0 <= n[0] < rows and 0 <= n[1] < cols and not walls[n] and not seen[n]:
                seen[n] = True
                todo.append(n)
    return seen


def check_path(walls, points, start, goal, rule, every_cell):
    """Asserts that points lead from start to goal through free cells by
    allowed steps (legs straight or at 45 degrees when not every cell), and
    returns the path's octile length."""
    points = [tuple(p) for p in np.asarray(points).tolist()]
    assert points[0] == tuple(start) and points[-1] == tuple(goal), points
    length = 0.0
    for a, b in zip(points, points[1:]):
        dr, dc = b[0] - a[0], b[1] - a[1]
        assert (dr, dc) != (0, 0), f"repeated point {a}"
        if every_cell:
            assert max(abs(dr), abs(dc)) == 1, f"{a} -> {b} is no single step"
        assert dr == 0 or dc == 0 or abs(dr) == abs(dc), f"{a} -> {b} is no straight or 45-degree leg"
        steps = max(abs(dr), abs(dc))
        sr, sc = (dr > 0) - (dr < 0), (dc > 0) - (dc < 0)
        cell = a
        for _ in range(steps):
            n = (cell[0] + sr, cell[1] + sc)
            assert not walls[n], f"{n} on the leg {a} -> {b} is a wall"
            if sr != 0 and sc != 0:
                assert diagonal_allowed(walls, cell, n, rule), f"{cell} -> {n} cuts a corner under {rule}"
            cell = n
        length += steps * (SQRT2 if sr != 0 and sc != 0 else 1.0)
    return length


CPP_KINDS = {
    "jump_points": int(trailgrid.Kind.JUMP_POINTS),
    "jump_cells": int(trailgrid.Kind.JUMP_CELLS),
    "astar": int(trailgrid.Kind.ASTAR),
    "optimal": int(trailgrid.Kind.OPTIMAL),
    "optimal_cells": int(trailgrid.Kind.OPTIMAL_CELLS),
    "line_of_sight": 100,
    "smooth": 101,
    "any_angle": 102,
    "any_angle_closest": 103,
    "agent": 104,
}
CPP_RULES = {"corner": 0, "strict": 1}


def cpp_answers(walls, queries):
    """The Searcher's answers from C++ for queries of (kind, rule, start, goal):
    a list of (status, length, points)."""
    tool = os.environ.get("TRAILGRID_CPP_ANSWERS")
    if not tool:
        pytest.skip("TRAILGRID_CPP_ANSWERS names no C++ answers program (CTest sets it)")
    lines = [f"{walls.shape[0]} {walls.shape[1]}"]
    lines += ["".join("@" if w else "." for w in row) for row in walls]
    lines.append(str(len(queries)))
    for kind, rule, start, goal in queries:
        # NB: the any-angle kinds take their budget where the others take a rule
        extra = rule if isinstance(rule, int) else CPP_RULES[rule]
        lines.append(f"{CPP_KINDS[kind]} {extra} {start[0]} {start[1]} {goal[0]} {goal[1]}")
    out = subprocess.run([tool], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    answers = []
    for line in out.stdout.splitlines():
        fields = line.split()
        status, length, count = int(fields[0]), float(fields[1]), int(fields[2])
        points = np.array(fields[3:], dtype=float).reshape(count, 2)
        answers.append((status, length, points))
    assert len(answers) == len(queries)
    return answers


def random_costs(rng, max_side=24):
    """A random uint8 grid of terrain costs: any shape up to max_side, some
    walls (0), costs from a few levels or the whole range."""
    rows = int(rng.integers(1, max_side + 1))
    cols = int(rng.integers(1, max_side + 1))
    levels = [np.array([1, 2, 5]), np.array([1, 255]), np.arange(1, 256)][int(rng.choice(3, p=[0.4, 0.2, 0.4]))]
    costs = rng.choice(levels, size=(rows, cols)).astype(np.uint8)
    costs[rng.random((rows, cols)) < float(rng.choice([0.0, 0.1, 0.3]))] = 0
    return costs


def step_cost(costs, a, b):
    """A step's terrain cost: its length times the mean of its two cells' costs."""
    length = SQRT2 if a[0] != b[0] and a[1] != b[1] else 1.0
    return length * (float(costs[a]) + float(costs[b])) / 2.0


def terrain_costs(costs, start, rule):
    """Least terrain cost from the free cell start to every cell (inf where
    none leads); walls are the cells of cost 0."""
    walls = costs == 0
    best = np.full(costs.shape, np.inf)
    best[start] = 0.0
    heap = [(0.0, start)]
    while heap:
        d, cell = heapq.heappop(heap)
        if d > best[cell]:
            continue
        for n, _ in neighbours(walls, cell, rule):
            c = d + step_cost(costs, cell, n)
            if c < best[n]:
                best[n] = c
                heapq.heappush(heap, (c, n))
    return best


def path_terrain_cost(costs, points):
    """The terrain cost of a path of straight or 45-degree legs, cell by cell."""
    total = 0.0
    points = [tuple(p) for p in np.asarray(points).tolist()]
    for a, b in zip(points, points[1:]):
        sr, sc = (b[0] > a[0]) - (b[0] < a[0]), (b[1] > a[1]) - (b[1] < a[1])
        cell = a
        while cell != b:
            n = (cell[0] + sr, cell[1] + sc)
            total += step_cost(costs, cell, n)
            cell = n
    return total
