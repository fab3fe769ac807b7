import numpy as np
import pytest

import trailgrid
from reference import cpp_answers, random_cell, random_walls

SEED = 8088


def test_agent_sizes_give_the_cpp_answers_one_by_one_and_in_batches():
    rng = np.random.default_rng(SEED)
    for grid in range(40):
        walls = random_walls(rng, max_side=30)
        area = trailgrid.Area(walls)
        size = int(rng.integers(1, 4))
        rule = str(rng.choice(["corner", "strict"]))
        queries = []
        for _ in range(8):
            a, b = random_cell(rng, walls), random_cell(rng, walls)
            if a is not None and b is not None:
                queries.append(("agent", size * 10 + (rule == "strict"), a, b))
        if not queries:
            continue
        batch = area.batch(np.array([a + b for _, _, a, b in queries]), "optimal_cells", rule=rule,
                           agent_size=size, threads=2)
        for i, ((_, _, a, b), (status, length, points)) in enumerate(zip(queries, cpp_answers(walls, queries))):
            case = f"seed {SEED} grid {grid} shape {walls.shape}: size {size} {rule} {a} -> {b}"
            got = area.optimal(a, b, rule=rule, every_cell=True, agent_size=size)
            assert int(got.status) == status and got.length == length, case
            np.testing.assert_array_equal(got.points, points, err_msg=case)
            assert batch.status[i] == status and batch.lengths[i] == length, case
            np.testing.assert_array_equal(batch.path(i), points, err_msg=case)
            if got:  # every position of the path has its k x k cells free and inside the array
                for r, c in got.points:
                    block = walls[r : r + size, c : c + size]
                    assert block.shape == (size, size) and not block.any(), f"{case}: ({r}, {c})"


def test_agent_size_out_of_range_or_on_other_searches_is_refused():
    area = trailgrid.Area(np.zeros((6, 6), dtype=bool))
    for size in (0, 33, -1):
        with pytest.raises(ValueError, match=rf"^agent_size: expected 1 to 32 cells per side, got {size}$"):
            area.optimal((0, 0), (5, 5), agent_size=size)
    with pytest.raises(ValueError, match="^agent_size: only the optimal searches take an agent size$"):
        area.batch(np.array([[0, 0, 1, 1]]), "astar", agent_size=2)
