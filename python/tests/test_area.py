import pickle

import numpy as np
import pytest

import trailgrid
from reference import cpp_answers, octile_costs, random_cell, random_walls

SEED = 4242


def test_walls_read_back_from_any_layout():
    rng = np.random.default_rng(SEED)
    base = rng.random((23, 17)) < 0.3

    class Case:
        def __init__(self, walls, why):
            self.walls, self.why = walls, why

    frozen = base.copy()
    frozen.flags.writeable = False
    cases = [
        Case(base, "C order"),
        Case(frozen, "read-only: no call writes into a caller's array"),
        Case(np.asfortranarray(base), "Fortran order"),
        Case(base.T, "a transposed view"),
        Case(base[::2, ::3], "a strided view"),
        Case(base[::-1, :], "negative strides"),
        Case(base[:1, :], "one row"),
        Case(base[:, :1], "one column"),
    ]
    for case in cases:
        area = trailgrid.Area(case.walls)
        assert area.shape == case.walls.shape, case.why
        np.testing.assert_array_equal(area.walls, case.walls, err_msg=case.why)
        np.testing.assert_array_equal(area[:, :], case.walls, err_msg=case.why)


def test_walls_is_a_read_only_view_that_follows_edits():
    area = trailgrid.Area(np.zeros((5, 5), dtype=bool))
    view = area.walls
    assert not view.flags.writeable
    with pytest.raises(ValueError):
        view[0, 0] = True
    area[2, 3] = True
    assert view[2, 3] and view.sum() == 1
    # the view keeps the area alive
    del area
    assert view[2, 3]


def test_side_holds_the_array_and_the_border_ring():
    for shape, side in [((1, 1), 8), ((6, 6), 8), ((7, 1), 16), ((1, 14), 16), ((15, 3), 32), ((300, 200), 512)]:
        assert trailgrid.Area(np.zeros(shape, dtype=bool)).side == side, shape


def edit(rng, shape):
    """A random edit: (key, value) for numpy's indexing."""
    rows, cols = shape
    form = rng.integers(5)
    if form == 0:
        return (int(rng.integers(-rows, rows)), int(rng.integers(-cols, cols))), bool(rng.random() < 0.5)
    if form == 1:
        r0, r1 = sorted(rng.integers(0, rows + 1, 2))
        c0, c1 = sorted(rng.integers(0, cols + 1, 2))
        return (slice(r0, r1), slice(c0, c1)), bool(rng.random() < 0.5)
    if form == 2:
        return rng.random(shape) < 0.1, bool(rng.random() < 0.5)
    if form == 3:
        r0, r1 = sorted(rng.integers(0, rows + 1, 2))
        return (slice(r0, r1), slice(None)), rng.random((r1 - r0, cols)) < 0.3
    count = int(rng.integers(1, 6))
    return (rng.integers(0, rows, count), rng.integers(0, cols, count)), rng.random(count) < 0.5


def test_edits_by_cell_slice_mask_and_index_arrays_match_numpy():
    rng = np.random.default_rng(SEED + 1)
    for grid in range(30):
        model = random_walls(rng, max_side=25)
        area = trailgrid.Area(model)
        for step in range(12):
            key, value = edit(rng, model.shape)
            model[key] = value
            area[key] = value
            case = f"seed {SEED + 1} grid {grid} step {step}: {key!r}"
            np.testing.assert_array_equal(area.walls, model, err_msg=case)
        # the searches see the edited walls
        queries = []
        for _ in range(6):
            start, goal = random_cell(rng, model), random_cell(rng, model)
            if start is not None and goal is not None:
                queries += [("optimal", "corner", start, goal), ("jump_points", "corner", start, goal)]
        for (kind, rule, start, goal), (status, length, points) in zip(queries, cpp_answers(model, queries)):
            got = area.search(kind, start, goal, rule=rule)
            assert int(got.status) == status and got.length == length, f"grid {grid}: {kind} {start} -> {goal}"
            np.testing.assert_array_equal(got.points, points)
            if kind == "optimal" and got:
                assert got.length == pytest.approx(octile_costs(model, start, rule)[goal], abs=1e-9)


def test_pickled_area_has_the_same_walls_and_answers():
    rng = np.random.default_rng(SEED + 2)
    for shape in [(1, 1), (3, 9), (37, 21), (64, 64)]:
        walls = rng.random(shape) < 0.3
        area = trailgrid.Area(walls)
        copy = pickle.loads(pickle.dumps(area))
        assert copy.shape == area.shape
        np.testing.assert_array_equal(copy.walls, walls)
        start, goal = random_cell(rng, walls), random_cell(rng, walls)
        if start is not None and goal is not None:
            a, b = area.optimal(start, goal), copy.optimal(start, goal)
            assert a.status == b.status and a.length == b.length
            np.testing.assert_array_equal(a.points, b.points)


def test_pickled_state_is_one_bit_per_cell():
    area = trailgrid.Area(np.zeros((512, 512), dtype=bool))
    assert len(pickle.dumps(area)) < 512 * 512 // 8 + 200


def map_text(walls):
    rows, cols = walls.shape
    lines = ["type octile", f"height {rows}", f"width {cols}", "map"]
    return "\n".join(lines + ["".join("@" if w else "." for w in row) for row in walls]) + "\n"


def test_areas_from_map_text_and_files_are_the_arrays_they_hold(tmp_path):
    rng = np.random.default_rng(SEED + 3)
    for grid in range(10):
        walls = random_walls(rng, max_side=30)
        text = map_text(walls)
        path = tmp_path / f"grid{grid}.map"
        path.write_text(text)
        for why, area in [("text", trailgrid.Area.from_map_text(text)),
                          ("file", trailgrid.Area.from_map_file(str(path)))]:
            case = f"seed {SEED + 3} grid {grid} from {why}"
            np.testing.assert_array_equal(area.walls, walls, err_msg=case)
            start, goal = random_cell(rng, walls), random_cell(rng, walls)
            if start is not None and goal is not None:
                got, want = area.optimal(start, goal), trailgrid.Area(walls).optimal(start, goal)
                assert got.status == want.status and got.length == want.length, case
                np.testing.assert_array_equal(got.points, want.points, err_msg=case)
