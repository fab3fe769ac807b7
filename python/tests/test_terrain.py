"""Terrain costs: areas from uint8 arrays, cost edits, and the weighted
searches against a plain weighted Dijkstra."""

import math
import pickle

import numpy as np
import pytest

import trailgrid
from reference import SQRT2, check_path, path_terrain_cost, random_cell, random_costs, step_cost, terrain_costs

SEED = 2323


def test_weighted_searches_find_the_least_terrain_cost():
    rng = np.random.default_rng(SEED)
    for grid in range(60):
        costs = random_costs(rng)
        walls = costs == 0
        area = trailgrid.Area(costs)
        assert np.array_equal(area.costs, costs) and np.array_equal(area.walls, walls)
        for _ in range(3):
            start, goal = random_cell(rng, walls), random_cell(rng, walls)
            if start is None:
                break
            for rule in ("corner", "strict"):
                expected = terrain_costs(costs, start, rule)[goal]
                for terrain in ("jump_points", "astar"):
                    for every_cell in (False, True):
                        case = f"seed {SEED} grid {grid} {costs.shape}: {start} -> {goal} {rule} {terrain} {every_cell}"
                        path = area.optimal(start, goal, rule=rule, terrain=terrain, every_cell=every_cell)
                        if math.isinf(expected):
                            assert path.status == trailgrid.Status.NO_PATH, case
                            assert len(path.points) == 0 and path.length == 0, case
                            continue
                        assert path.status == trailgrid.Status.FOUND, case
                        assert math.isclose(path.length, expected, rel_tol=1e-12, abs_tol=1e-12), case
                        check_path(walls, path.points, start, goal, rule, every_cell)
                        assert math.isclose(path_terrain_cost(costs, path.points), expected, rel_tol=1e-12,
                                            abs_tol=1e-12), case


def test_weighted_kinds_and_batches_answer_as_the_single_search():
    rng = np.random.default_rng(SEED + 1)
    costs = random_costs(rng, max_side=40)
    while (costs != 0).sum() < 20:
        costs = random_costs(rng, max_side=40)
    area = trailgrid.Area(costs)
    walls = costs == 0
    queries = np.array([random_cell(rng, walls) + random_cell(rng, walls) for _ in range(60)])
    kinds = [("weighted_points", "jump_points", False), ("weighted_cells", "jump_points", True),
             ("weighted_astar_points", "astar", False), ("weighted_astar_cells", "astar", True)]
    for rule in ("corner", "strict"):
        for kind, terrain, every_cell in kinds:
            by_kind = area.batch(queries, kind, rule=rule, threads=3)
            by_option = area.batch(queries, "optimal_cells" if every_cell else "optimal", rule=rule, threads=2,
                                   terrain=terrain)
            assert by_kind == by_option, (kind, rule)
            for i, q in enumerate(queries):
                one = area.optimal(tuple(q[:2]), tuple(q[2:]), rule=rule, terrain=terrain, every_cell=every_cell)
                searched = area.search(kind, tuple(q[:2]), tuple(q[2:]), rule=rule)
                case = f"{kind} {rule} query {i} {q}"
                assert by_kind.status[i] == one.status == searched.status, case
                assert by_kind.lengths[i] == one.length == searched.length, case
                assert np.array_equal(by_kind.path(i), one.points), case
                assert np.array_equal(searched.points, one.points), case


def test_without_terrain_the_searches_see_walls_only():
    costs = np.full((5, 9), 200, dtype=np.uint8)
    costs[2, :] = 1
    area = trailgrid.Area(costs)
    assert area.optimal((0, 0), (4, 8)).length == pytest.approx(4 * math.sqrt(2) + 4)
    # Two straight steps down to the cheap row, along it, and up again:
    # 609, against 1600 for the straight way along the top row.
    down = 200 + (200 + 1) / 2
    for terrain in ("jump_points", trailgrid.Terrain.ASTAR):
        path = area.optimal((0, 0), (0, 8), terrain=terrain)
        assert path.length == pytest.approx(2 * down + 8, rel=1e-12), terrain
        assert path.points.tolist() == [[0, 0], [2, 0], [2, 8], [0, 8]], terrain
    assert area.optimal((0, 0), (0, 8)).length == 8.0


def test_cost_edits_follow_numpy_assignment_and_keep_costs_under_walls():
    rng = np.random.default_rng(SEED + 2)
    costs = random_costs(rng, max_side=20)
    rows, cols = costs.shape
    area = trailgrid.Area(costs)
    mirror = costs.copy()
    under = np.where(costs == 0, 1, costs).astype(np.uint8)  # what each cell costs when free
    for step in range(120):
        choice = int(rng.integers(5))
        if choice == 0:
            key = (int(rng.integers(rows)), int(rng.integers(cols)))
            value = int(rng.integers(0, 256))
        elif choice == 1:
            r0, c0 = int(rng.integers(rows)), int(rng.integers(cols))
            key = (slice(r0, int(rng.integers(r0, rows + 1))), slice(c0, int(rng.integers(c0, cols + 1))))
            value = int(rng.choice([0, 1, 7, 255]))
        elif choice == 2:
            key = rng.random((rows, cols)) < 0.2
            value = rng.integers(0, 256, size=int(key.sum())).astype(np.int64)
        elif choice == 3:
            n = int(rng.integers(1, 6))
            key = (rng.integers(rows, size=n), rng.integers(cols, size=n))
            value = np.uint8(rng.integers(1, 256))
        else:
            # Walls by the walls' own edit: the cell keeps its cost under them.
            r, c = int(rng.integers(rows)), int(rng.integers(cols))
            wall = bool(rng.random() < 0.5)
            area[r, c] = wall
            mirror[r, c] = 0 if wall else under[r, c]
            key = None
        if key is not None:
            area.set_costs(key, value)
            mirror[key] = value
            changed = np.zeros(mirror.shape, dtype=bool)
            changed[key] = True
            under[changed & (mirror != 0)] = mirror[changed & (mirror != 0)]
        case = f"seed {SEED + 2} step {step} choice {choice}"
        assert np.array_equal(area.costs, mirror), case
        assert np.array_equal(area.walls, mirror == 0), case
    start, goal = random_cell(rng, mirror == 0), random_cell(rng, mirror == 0)
    if start is not None:
        expected = terrain_costs(mirror, start, "corner")[goal]
        path = area.optimal(start, goal, terrain="jump_points")
        assert (path.length == 0 and math.isinf(expected)) or math.isclose(path.length, expected, rel_tol=1e-12)


def test_costs_travel_with_a_pickled_area_including_those_under_walls():
    costs = np.array([[1, 9, 3], [0, 250, 1]], dtype=np.uint8)
    area = trailgrid.Area(costs)
    area[0, 1] = True
    copy = pickle.loads(pickle.dumps(area))
    assert np.array_equal(copy.costs, [[1, 0, 3], [0, 250, 1]])
    copy[0, 1] = False
    assert copy.costs[0, 1] == 9
    plain = pickle.loads(pickle.dumps(trailgrid.Area(np.zeros((2, 3), dtype=bool))))
    assert np.array_equal(plain.costs, np.ones((2, 3)))


def test_a_budget_gives_the_weighted_answer_or_stops():
    rng = np.random.default_rng(SEED + 1)
    stopped = 0
    for grid in range(20):
        costs = random_costs(rng)
        walls = costs == 0
        area = trailgrid.Area(costs)
        start, goal = random_cell(rng, walls), random_cell(rng, walls)
        if start is None:
            continue
        for terrain in ("jump_points", "astar"):
            case = f"seed {SEED + 1} grid {grid}: {start} -> {goal} {terrain}"
            whole = area.optimal(start, goal, rule="strict", terrain=terrain)
            if whole.records < 1:
                continue
            within = area.optimal(start, goal, rule="strict", terrain=terrain, budget=whole.records)
            assert within.status == whole.status and within.length == whole.length, case
            assert np.array_equal(within.points, whole.points), case
            if whole.records >= 2:
                cut = area.optimal(start, goal, rule="strict", terrain=terrain, budget=whole.records - 1)
                assert cut.status == trailgrid.Status.BUDGET_EXCEEDED, case
                assert len(cut.points) == 0 and cut.length == 0, case
                stopped += 1
    assert stopped > 0


def test_terrain_errors_are_clear_and_change_nothing():
    area = trailgrid.Area(np.array([[1, 2, 3], [4, 5, 6]], dtype=np.uint8))
    before = area.costs
    for call, error, message, why in [
        (lambda: area.set_costs((0, 0), 1.5), TypeError, "value: expected integer costs, got dtype float64",
         "a float cost"),
        (lambda: area.set_costs(slice(None), 256), ValueError, "value: expected costs 0 (a wall) to 255, got 256 to 256",
         "a cost past a byte"),
        (lambda: area.set_costs((0, 0), -1), ValueError, "value: expected costs 0 (a wall) to 255, got -1 to -1",
         "a negative cost"),
        (lambda: area.optimal((0, 0), (1, 2), terrain="dijkstra"), ValueError,
         "terrain: expected None, 'ignored', 'jump_points' or 'astar', got 'dijkstra'", "an unknown terrain search"),
        (lambda: area.optimal((0, 0), (1, 2), terrain=1), TypeError,
         "terrain: expected None, 'jump_points', 'astar' or a trailgrid.Terrain", "a bare integer"),
        (lambda: area.optimal((0, 0), (1, 1), terrain="jump_points", agent_size=2, budget=0), ValueError,
         "budget: expected 1 record or more, got 0", "a budget of 0 for a wider agent on terrain"),
        (lambda: area.begin((0, 0), (1, 2), terrain="dijkstra"), ValueError,
         "terrain: expected None, 'ignored', 'jump_points' or 'astar', got 'dijkstra'", "a sliced unknown terrain"),
        (lambda: area.field((0, 0), terrain="dijkstra"), ValueError,
         "terrain: expected None, 'ignored', 'jump_points' or 'astar', got 'dijkstra'", "a field's unknown terrain"),
        (lambda: area.nearest((0, 0), [(1, 2)], terrain=2), TypeError,
         "terrain: expected None, 'jump_points', 'astar' or a trailgrid.Terrain", "nearest with a bare integer"),
        (lambda: area.batch(np.array([[0, 0, 1, 2]]), "jump_points", terrain="jump_points"), ValueError,
         "budget, closest, terrain: only the optimal searches take them", "terrain on the plain jump points"),
    ]:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == message, why
    with pytest.raises(IndexError):
        area.set_costs((2, 0), 3)
    with pytest.raises(ValueError, match="could not broadcast"):
        area.set_costs((slice(None), slice(None)), np.array([1, 2]))
    assert np.array_equal(area.costs, before)


STEPS = [(0, 1), (1, 1), (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (-1, 1)]  # flow codes 0..7


def test_terrain_fields_give_the_least_terrain_cost_and_flows_walk_there():
    rng = np.random.default_rng(SEED + 10)
    for grid in range(25):
        costs = random_costs(rng)
        walls = costs == 0
        area = trailgrid.Area(costs)
        sources = [random_cell(rng, walls, free=False) for _ in range(int(rng.integers(1, 4)))]
        for rule in ("corner", "strict"):
            expected = np.full(costs.shape, np.inf)
            for s in sources:
                if not walls[s]:
                    expected = np.minimum(expected, terrain_costs(costs, s, rule))
            distances, flow = area.field(np.array(sources), rule=rule, flow=True, terrain="jump_points")
            case = f"seed {SEED + 10} grid {grid} {costs.shape}: sources {sources} {rule}"
            assert np.array_equal(np.isinf(distances), np.isinf(expected)), case
            finite = np.isfinite(expected)
            assert np.allclose(distances[finite], expected[finite], rtol=1e-12, atol=1e-12), case
            for cell in map(tuple, np.argwhere(finite)):
                walked, at = 0.0, cell
                while flow[at] != 8:
                    assert flow[at] < 8, f"{case}: no step at {at}"
                    dr, dc = STEPS[flow[at]]
                    after = (at[0] + dr, at[1] + dc)
                    walked += step_cost(costs, at, after)
                    at = after
                assert math.isclose(walked, expected[cell], rel_tol=1e-9, abs_tol=1e-9), case
            assert np.all(flow[~finite] == 255), case
            assert np.array_equal(area.field(np.array(sources), rule=rule, terrain="astar"), distances), case


def test_terrain_nearest_and_closest_against_the_reference():
    rng = np.random.default_rng(SEED + 11)
    for grid in range(25):
        costs = random_costs(rng)
        walls = costs == 0
        area = trailgrid.Area(costs)
        start = random_cell(rng, walls)
        if start is None:
            continue
        goals = [random_cell(rng, walls, free=False) for _ in range(4)]
        for rule in ("corner", "strict"):
            least = terrain_costs(costs, start, rule)
            case = f"seed {SEED + 11} grid {grid} {costs.shape}: {start} -> {goals} {rule}"
            best = min(least[g] for g in goals)
            to_goal = area.nearest(start, np.array(goals), rule=rule, terrain="jump_points")
            from_start = area.from_nearest(np.array(goals), start, rule=rule, terrain="astar")
            if math.isinf(best):
                assert to_goal.status == trailgrid.Status.NO_PATH, case
                assert from_start.status == trailgrid.Status.NO_PATH, case
            else:
                assert to_goal.status == trailgrid.Status.FOUND, case
                assert math.isclose(to_goal.length, best, rel_tol=1e-12, abs_tol=1e-12), case
                assert math.isclose(least[goals[to_goal.index]], best, rel_tol=1e-12, abs_tol=1e-12), case
                check_path(walls, to_goal.points, start, goals[to_goal.index], rule, False)
                assert from_start.status == trailgrid.Status.FOUND, case
                assert math.isclose(from_start.length, best, rel_tol=1e-12, abs_tol=1e-12), case
                check_path(walls, from_start.points, goals[from_start.index], start, rule, False)
            # The closest reachable cell: nearest by octile distance, then
            # cheapest, then least row, then least column.
            goal = goals[0]
            reached = [tuple(c) for c in np.argwhere(np.isfinite(least))]

            def octile(c):
                dr, dc = abs(c[0] - goal[0]), abs(c[1] - goal[1])
                return max(dr, dc) - min(dr, dc) + min(dr, dc) * SQRT2

            near = min(octile(c) for c in reached)
            ties = [c for c in reached if math.isclose(octile(c), near, rel_tol=1e-12, abs_tol=1e-12)]
            cheapest = min(least[c] for c in ties)
            expected = min(c for c in ties if math.isclose(least[c], cheapest, rel_tol=1e-12, abs_tol=1e-12))
            path = area.optimal(start, goal, rule=rule, terrain="jump_points", closest=True, every_cell=True)
            status = trailgrid.Status.FOUND if expected == goal else trailgrid.Status.PARTIAL
            assert path.status == status, case
            assert tuple(path.points[-1]) == expected, case
            assert math.isclose(path.length, least[expected], rel_tol=1e-12, abs_tol=1e-12), case
            check_path(walls, path.points, start, expected, rule, True)


def test_wider_agents_on_terrain_pay_the_mean_of_the_cells_they_cover():
    # A 2 x 2 agent in a corridor of height 2: every position's mean is the
    # mean of its four cells, and each step the mean of its two positions'.
    costs = np.array([[1, 1, 9, 1, 1, 1],
                      [1, 1, 3, 1, 1, 1]], dtype=np.uint8)
    area = trailgrid.Area(costs)
    path = area.optimal((0, 0), (0, 4), terrain="jump_points", agent_size=2, every_cell=True)
    assert path.status == trailgrid.Status.FOUND
    assert [tuple(p) for p in path.points] == [(0, 0), (0, 1), (0, 2), (0, 3), (0, 4)]
    means = [(costs[0:2, c:c + 2].sum()) / 4 for c in range(5)]
    expected = sum((means[c] + means[c + 1]) / 2 for c in range(4))
    assert math.isclose(path.length, expected, rel_tol=1e-12)
    batch = area.batch(np.array([[0, 0, 0, 4]]), "optimal", terrain="astar", agent_size=2)
    assert math.isclose(batch.lengths[0], expected, rel_tol=1e-12)


def agent_position_costs(costs, size):
    """The mean cost of the size x size cells each top-left position of an
    agent covers, 0 (blocked) where one of them is a wall or outside."""
    rows, cols = costs.shape
    means = np.zeros(costs.shape)
    for r in range(rows - size + 1):
        for c in range(cols - size + 1):
            window = costs[r:r + size, c:c + size]
            if (window > 0).all():
                means[r, c] = window.sum() / (size * size)
    return means


def test_wider_agents_on_terrain_take_budgets_closest_cells_nearest_and_slices():
    rng = np.random.default_rng(SEED + 23)
    checked = 0
    for grid in range(20):
        costs = random_costs(rng, max_side=14)
        size = int(rng.integers(2, 4))
        means = agent_position_costs(costs, size)
        blocked = means == 0
        area = trailgrid.Area(costs)
        start = random_cell(rng, blocked)
        if start is None:
            continue
        # Goals where the agent stays on the map, free or not.
        outside = np.ones(costs.shape, dtype=bool)
        outside[:costs.shape[0] - size + 1, :costs.shape[1] - size + 1] = False
        goals = [random_cell(rng, outside) for _ in range(3)]
        if goals[0] is None:
            continue
        for rule in ("corner", "strict"):
            least = terrain_costs(means, start, rule)
            case = f"seed {SEED + 23} grid {grid} {costs.shape} size {size}: {start} -> {goals} {rule}"
            # Nearest of many goals: the cheapest of them by the reference.
            best = min(least[g] for g in goals)
            to_goal = area.nearest(start, np.array(goals), rule=rule, terrain="jump_points", agent_size=size)
            if math.isinf(best):
                assert to_goal.status == trailgrid.Status.NO_PATH, case
            else:
                checked += 1
                assert to_goal.status == trailgrid.Status.FOUND, case
                assert math.isclose(to_goal.length, best, rel_tol=1e-12, abs_tol=1e-12), case
                assert math.isclose(least[goals[to_goal.index]], best, rel_tol=1e-12, abs_tol=1e-12), case
                check_path(blocked, to_goal.points, start, goals[to_goal.index], rule, False)
            # A budget of the answer's records answers as without one; one
            # record stops a search that has to move.
            goal = goals[0]
            whole = area.optimal(start, goal, rule=rule, terrain="astar", agent_size=size)
            if whole.status == trailgrid.Status.FOUND:
                assert math.isclose(whole.length, least[goal], rel_tol=1e-12, abs_tol=1e-12), case
                within = area.optimal(start, goal, rule=rule, terrain="astar", agent_size=size, budget=whole.records)
                assert within.status == trailgrid.Status.FOUND and within.length == whole.length, case
                if goal != start:
                    cut = area.optimal(start, goal, rule=rule, terrain="astar", agent_size=size, budget=1)
                    assert cut.status == trailgrid.Status.BUDGET_EXCEEDED and len(cut.points) == 0, case
            # Slices of three records: the one-call answer.
            sliced = area.begin(start, goal, rule=rule, terrain="jump_points", agent_size=size)
            if sliced.begun == trailgrid.Status.SEARCHING:
                answer = sliced.continue_(3)
                while answer.status == trailgrid.Status.SEARCHING:
                    answer = sliced.continue_(3)
                assert answer.status == whole.status and answer.length == whole.length, case
                assert answer.records == whole.records, case
            else:
                assert sliced.begun == whole.status, case
            # The closest reachable position: nearest by octile distance,
            # then cheapest, then least row, then least column.
            reached = [tuple(c) for c in np.argwhere(np.isfinite(least))]

            def octile(c):
                dr, dc = abs(c[0] - goal[0]), abs(c[1] - goal[1])
                return max(dr, dc) - min(dr, dc) + min(dr, dc) * SQRT2

            near = min(octile(c) for c in reached)
            ties = [c for c in reached if math.isclose(octile(c), near, rel_tol=1e-12, abs_tol=1e-12)]
            cheapest = min(least[c] for c in ties)
            expected = min(c for c in ties if math.isclose(least[c], cheapest, rel_tol=1e-12, abs_tol=1e-12))
            path = area.optimal(start, goal, rule=rule, terrain="jump_points", closest=True, every_cell=True,
                                agent_size=size)
            status = trailgrid.Status.FOUND if expected == goal else trailgrid.Status.PARTIAL
            assert path.status == status, case
            assert tuple(path.points[-1]) == expected, case
            assert math.isclose(path.length, least[expected], rel_tol=1e-12, abs_tol=1e-12), case
            check_path(blocked, path.points, start, expected, rule, True)
    assert checked > 10, "too few grids with a way to tell"


def test_a_sliced_terrain_search_gives_the_one_call_answer_and_ends_at_a_cost_edit():
    costs = np.ones((12, 12), dtype=np.uint8)
    costs[3:9, 5] = 200
    area = trailgrid.Area(costs)
    one = area.optimal((6, 0), (6, 11), terrain="jump_points")
    sliced = area.begin((6, 0), (6, 11), terrain="jump_points")
    assert sliced.begun == trailgrid.Status.SEARCHING
    answer = sliced.continue_(1)
    while answer.status == trailgrid.Status.SEARCHING:
        answer = sliced.continue_(1)
    assert answer.status == trailgrid.Status.FOUND
    assert answer.length == one.length
    assert math.isclose(path_terrain_cost(costs, answer.points), one.length, rel_tol=1e-12)
    sliced = area.begin((6, 0), (6, 10), terrain="astar", agent_size=2)
    assert sliced.begun == trailgrid.Status.SEARCHING
    assert sliced.continue_(1).status == trailgrid.Status.SEARCHING
    area.set_costs((0, 0), 5)
    assert sliced.continue_(10**9).status == trailgrid.Status.AREA_EDITED
    assert sliced.continue_(1).status == trailgrid.Status.NO_SEARCH
