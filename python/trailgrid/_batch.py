"""Batches of queries on one area, and the arrays they answer."""

import numpy as np


class BatchResult:
    """The answers of a batch in query order: status[i] (a Status value),
    lengths[i], and path i as points[offsets[i]:offsets[i + 1]] of (row, col)."""

    __slots__ = ("status", "lengths", "offsets", "points")

    def __init__(self, status, lengths, offsets, points):
        self.status = status
        self.lengths = lengths
        self.offsets = offsets
        self.points = points

    def __len__(self):
        return len(self.status)

    def path(self, i):
        """The points of query i, an (N, 2) view of points."""
        return self.points[self.offsets[i] : self.offsets[i + 1]]

    def __eq__(self, other):
        if not isinstance(other, BatchResult):
            return NotImplemented
        return all(np.array_equal(getattr(self, n), getattr(other, n)) for n in self.__slots__)

    def __repr__(self):
        return f"BatchResult(queries={len(self)}, points={len(self.points)})"

    @staticmethod
    def concatenate(parts):
        """One result from the results of consecutive chunks of queries."""
        if not parts:
            return BatchResult(
                np.zeros(0, np.int32), np.zeros(0), np.zeros(1, np.int64), np.zeros((0, 2), np.int32)
            )
        starts = np.cumsum([0] + [len(p.points) for p in parts[:-1]])
        offsets = [parts[0].offsets[:1]] + [p.offsets[1:] + s for p, s in zip(parts, starts)]
        return BatchResult(
            np.concatenate([p.status for p in parts]),
            np.concatenate([p.lengths for p in parts]),
            np.concatenate(offsets),
            np.concatenate([p.points for p in parts]),
        )


def batch(area, queries, kind="optimal", *, rule="corner", threads=0, agent_size=1, budget=None, closest=False,
          terrain=None):
    """Runs every query of an (N, 4) integer array (start row, start col,
    goal row, goal col) on threads threads (0: every core), with the GIL
    released, and returns a BatchResult equal to running them one by one.
    agent_size, budget, closest and terrain are the optimal searches', as
    Area.optimal takes them; with terrain, lengths are terrain costs."""
    return BatchResult(*area._batch(queries, kind, rule, threads, agent_size, budget, closest, terrain))


def any_angle_batch(area, queries, *, budget=0, closest=False, threads=0):
    """Runs every query of an (N, 4) integer array as Area.any_angle on
    threads threads (0: every core), with the GIL released: a BatchResult
    whose points are float64 (row, col) vertices and lengths Euclidean."""
    return BatchResult(*area._any_angle_batch(queries, budget, closest, threads))
