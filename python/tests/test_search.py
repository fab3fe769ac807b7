import math

import numpy as np
import pytest

import trailgrid
from reference import (
    check_path,
    cpp_answers,
    octile_costs,
    random_cell,
    random_walls,
    reachable,
)

SEED = 2026
KINDS = ["jump_points", "jump_cells", "astar", "optimal", "optimal_cells"]


def run(area, kind, rule, start, goal):
    if kind == "optimal":
        return area.optimal(start, goal, rule=rule)
    if kind == "optimal_cells":
        return area.optimal(start, goal, rule=rule, every_cell=True)
    return area.search(kind, start, goal, rule=rule)


def test_every_search_gives_the_cpp_answers():
    rng = np.random.default_rng(SEED)
    for grid in range(60):
        walls = random_walls(rng)
        area = trailgrid.Area(walls)
        queries = []
        for _ in range(6):
            start = random_cell(rng, walls, free=rng.random() < 0.9)
            goal = random_cell(rng, walls, free=rng.random() < 0.9)
            if start is None or goal is None:
                continue
            for kind in KINDS:
                for rule in ("corner", "strict"):
                    queries.append((kind, rule, start, goal))
        for (kind, rule, start, goal), (status, length, points) in zip(queries, cpp_answers(walls, queries)):
            got = run(area, kind, rule, start, goal)
            case = f"seed {SEED} grid {grid} shape {walls.shape}: {kind} {rule} {start} -> {goal}"
            assert int(got.status) == status, case
            assert got.length == length, case
            np.testing.assert_array_equal(got.points, points, err_msg=case)


@pytest.mark.parametrize("rule", ["corner", "strict"])
def test_optimal_is_a_shortest_path(rule):
    rng = np.random.default_rng(SEED + 1)
    for grid in range(80):
        walls = random_walls(rng, max_side=30)
        area = trailgrid.Area(walls)
        start = random_cell(rng, walls)
        if start is None:
            continue
        costs = octile_costs(walls, start, rule)
        for _ in range(5):
            goal = random_cell(rng, walls)
            case = f"seed {SEED + 1} grid {grid} shape {walls.shape}: {rule} {start} -> {goal}"
            for every_cell in (False, True):
                path = area.optimal(start, goal, rule=rule, every_cell=every_cell)
                if math.isinf(costs[goal]):
                    assert path.status == trailgrid.Status.NO_PATH, case
                    assert len(path.points) == 0 and path.length == 0, case
                    continue
                assert path.status == trailgrid.Status.FOUND, case
                assert path.length == pytest.approx(costs[goal], abs=1e-9), case
                walked = check_path(walls, path.points, start, goal, rule, every_cell)
                assert walked == pytest.approx(costs[goal], abs=1e-9), case


@pytest.mark.parametrize("kind", ["jump_points", "jump_cells", "astar"])
def test_classic_searches_find_a_valid_path_whenever_one_exists(kind):
    rng = np.random.default_rng(SEED + 2)
    for grid in range(80):
        walls = random_walls(rng, max_side=30)
        area = trailgrid.Area(walls)
        start = random_cell(rng, walls)
        if start is None:
            continue
        joined = reachable(walls, start)
        for _ in range(5):
            goal = random_cell(rng, walls)
            case = f"seed {SEED + 2} grid {grid} shape {walls.shape}: {kind} {start} -> {goal}"
            path = getattr(area, kind)(start, goal)
            assert bool(path) == bool(joined[goal]), case
            if path:
                check_path(walls, path.points, start, goal, "corner", every_cell=kind != "jump_points")
                assert path.records > 0 or start == goal, case


def test_connected_is_reachability():
    rng = np.random.default_rng(SEED + 3)
    for grid in range(60):
        walls = random_walls(rng)
        area = trailgrid.Area(walls)
        start = random_cell(rng, walls)
        if start is None:
            continue
        joined = reachable(walls, start)
        for _ in range(8):
            other = random_cell(rng, walls, free=False)
            expected = bool(joined[other])
            assert area.connected(start, other) == expected, f"grid {grid}: {start} {other}"


def test_endpoints_that_are_not_ordinary():
    walls = np.zeros((4, 6), dtype=bool)
    walls[1, 2] = True
    area = trailgrid.Area(walls)

    class Case:
        def __init__(self, call, status, points, why):
            self.call, self.status, self.points, self.why = call, status, points, why

    cases = [
        Case(lambda: area.optimal((0, 0), (0, 0)), trailgrid.Status.FOUND, [[0, 0]], "start == goal, free"),
        Case(lambda: area.optimal((0, 0), (1, 2)), trailgrid.Status.NO_PATH, [], "optimal goal on a wall"),
        Case(lambda: area.optimal((1, 2), (0, 0)), trailgrid.Status.NO_PATH, [], "optimal start on a wall"),
        Case(lambda: area.astar((0, 0), (1, 2)), trailgrid.Status.NO_PATH, [], "A* goal on a wall"),
        Case(lambda: area.jump_cells((3, 5), (3, 5)), trailgrid.Status.FOUND, [[3, 5]], "last cell of the array"),
    ]
    for case in cases:
        path = case.call()
        assert path.status == case.status, case.why
        assert path.points.tolist() == case.points, case.why
        assert bool(path) == (case.status == trailgrid.Status.FOUND), case.why


def test_paths_stay_inside_the_array():
    # A one-row corridor: the area around it is larger, but its cells past
    # the array are walls, so no path may leave the row.
    walls = np.zeros((1, 9), dtype=bool)
    area = trailgrid.Area(walls)
    for kind in KINDS:
        path = run(area, kind, "corner", (0, 0), (0, 8))
        assert path.found, kind
        assert (path.points[:, 0] == 0).all(), kind
    walls[0, 4] = True
    area = trailgrid.Area(walls)
    for kind in KINDS:
        assert run(area, kind, "strict", (0, 0), (0, 8)).status == trailgrid.Status.NO_PATH, kind


def test_rule_by_name_or_enum_and_kind_by_name_or_enum():
    # the diagonal (0, 0) - (1, 1) passes two walls touching at a corner
    walls = np.array([[False, True], [True, False]])
    area = trailgrid.Area(walls)
    for rule in ("corner", trailgrid.Rule.CORNER, "strict", trailgrid.Rule.STRICT):
        assert area.optimal((0, 0), (1, 1), rule=rule).status == trailgrid.Status.NO_PATH, rule
    walls[0, 1] = False
    area = trailgrid.Area(walls)
    assert area.optimal((0, 0), (1, 1), rule="corner").length == pytest.approx(math.sqrt(2))
    assert area.optimal((0, 0), (1, 1), rule=trailgrid.Rule.STRICT).length == 2
    assert area.search(trailgrid.Kind.OPTIMAL, (0, 0), (1, 1), rule="strict").length == 2
    # each call takes its own rule, whatever the call before took
    assert area.search("optimal", (0, 0), (1, 1)).length == pytest.approx(math.sqrt(2))


def test_endpoints_as_any_pair_of_integers():
    rng = np.random.default_rng(SEED + 4)
    walls = rng.random((20, 30)) < 0.2
    walls[3, 4] = walls[15, 25] = False
    area = trailgrid.Area(walls)
    want = area.optimal((3, 4), (15, 25))
    assert want.found
    for why, start, goal in [
        ("lists", [3, 4], [15, 25]),
        ("numpy arrays", np.array([3, 4]), np.array([15, 25], dtype=np.uint8)),
        ("numpy scalars", (np.int64(3), np.int32(4)), (np.int16(15), 25)),
    ]:
        got = area.optimal(start, goal)
        assert got.length == want.length, why
        np.testing.assert_array_equal(got.points, want.points, err_msg=why)

