import threading

import numpy as np
import pytest

import trailgrid
from reference import random_cell, random_walls

SEED = 777
KINDS = ["jump_points", "jump_cells", "astar", "optimal", "optimal_cells"]


def one_by_one(area, queries, kind, rule):
    paths = [area.search(kind, (q[0], q[1]), (q[2], q[3]), rule=rule) for q in queries]
    return paths


def random_queries(rng, walls, count):
    out = []
    for _ in range(count):
        start = random_cell(rng, walls, free=rng.random() < 0.9)
        goal = random_cell(rng, walls, free=rng.random() < 0.9)
        if start is not None and goal is not None:
            out.append(start + goal)
    return np.array(out, dtype=np.int64).reshape(-1, 4)


def test_batch_equals_the_searches_one_by_one():
    rng = np.random.default_rng(SEED)
    for grid in range(25):
        walls = random_walls(rng)
        area = trailgrid.Area(walls)
        queries = random_queries(rng, walls, 12)
        for kind in KINDS:
            for rule in ("corner", "strict"):
                for threads in (1, 3, 0):
                    result = area.batch(queries, kind, rule=rule, threads=threads)
                    case = f"seed {SEED} grid {grid}: {kind} {rule} threads {threads}"
                    assert len(result) == len(queries), case
                    assert result.offsets[0] == 0 and result.offsets[-1] == len(result.points), case
                    for i, path in enumerate(one_by_one(area, queries, kind, rule)):
                        assert result.status[i] == path.status, f"{case} query {i}"
                        assert result.lengths[i] == path.length, f"{case} query {i}"
                        np.testing.assert_array_equal(result.path(i), path.points, err_msg=f"{case} query {i}")


def test_batch_takes_any_integer_dtype_and_layout():
    rng = np.random.default_rng(SEED + 1)
    walls = rng.random((30, 40)) < 0.2
    area = trailgrid.Area(walls)
    queries = random_queries(rng, walls, 20)
    expected = area.batch(queries)
    wide = np.zeros((len(queries), 8), dtype=np.int64)
    wide[:, ::2] = queries
    frozen = queries.copy()
    frozen.flags.writeable = False
    for why, q in [
        ("read-only", frozen),
        ("int32", queries.astype(np.int32)),
        ("uint16", queries.astype(np.uint16)),
        ("Fortran order", np.asfortranarray(queries)),
        ("a strided view", wide[:, ::2]),
    ]:
        assert area.batch(q) == expected, why


def test_empty_batch():
    area = trailgrid.Area(np.zeros((4, 4), dtype=bool))
    result = area.batch(np.zeros((0, 4), dtype=np.int32))
    assert len(result) == 0 and result.offsets.tolist() == [0] and result.points.shape == (0, 2)


def test_edits_are_refused_while_a_batch_searches_on_another_thread():
    rng = np.random.default_rng(SEED + 2)
    walls = rng.random((256, 256)) < 0.3
    walls[0, 0] = False
    area = trailgrid.Area(walls)
    queries = random_queries(rng, walls, 400)
    worker = threading.Thread(target=lambda: area.batch(queries, "optimal", threads=2))
    refused = None
    worker.start()
    while worker.is_alive() and refused is None:
        try:
            area[0, 0] = False  # no change to the walls either way
        except RuntimeError as error:
            refused = str(error)
    worker.join()
    assert refused == "area: cannot edit walls while a batch searches this area on another thread"
    area[0, 0] = True  # allowed again once the batch is done
    assert area.walls[0, 0]


def misaligned(array):
    """An int64 copy of array at an odd address, as pickle buffers can give."""
    buffer = bytearray(array.size * 8 + 1)
    out = np.frombuffer(buffer, dtype=np.int64, count=array.size, offset=1).reshape(array.shape)
    out[...] = array
    assert not out.flags.aligned
    return out


def test_misaligned_integer_arrays_are_read_as_aligned_ones():
    rng = np.random.default_rng(99)
    walls = rng.random((30, 40)) < 0.2
    walls[0, 0] = walls[29, 39] = walls[15, 20] = False
    area = trailgrid.Area(walls)
    queries = np.array([[0, 0, 29, 39], [15, 20, 0, 0], [29, 39, 15, 20]], dtype=np.int64)
    assert area.batch(misaligned(queries)) == area.batch(queries)
    assert area.any_angle_batch(misaligned(queries)) == area.any_angle_batch(queries)
    cells = queries[:, :2].copy()
    assert np.array_equal(area.field(misaligned(cells)), area.field(cells))
    assert area.nearest((0, 0), misaligned(cells)).index == area.nearest((0, 0), cells).index
    path = area.optimal((0, 0), (29, 39), every_cell=True).points.astype(np.int64)
    assert np.array_equal(area.smooth(misaligned(path)), area.smooth(path))
    assert trailgrid.euclidean_length(misaligned(path)) == trailgrid.euclidean_length(path)
