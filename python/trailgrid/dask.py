"""Batches spread over a Dask cluster.

    from dask.distributed import Client
    import trailgrid.dask

    client = Client("tcp://scheduler:8786")    # or a LocalCluster
    result = trailgrid.dask.batch(client, area, queries, "optimal")

The area goes once to every worker (pickled as one bit per cell); each task
runs a chunk of consecutive queries as a local batch, and the chunks come back
in query order, so the result equals area.batch(queries, ...).
"""

import math

import numpy as np

from ._batch import BatchResult


def _run_chunk(area, queries, kind, rule, threads, agent_size, budget=None, closest=False, terrain=None):
    r = area.batch(queries, kind, rule=rule, threads=threads, agent_size=agent_size, budget=budget,
                   closest=closest, terrain=terrain)
    return r.status, r.lengths, r.offsets, r.points


def batch(client, area, queries, kind="optimal", *, rule="corner", chunk_size=None, threads=1, agent_size=1,
          budget=None, closest=False, terrain=None):
    """Runs a batch on client's workers: chunks of chunk_size queries (by
    default four chunks per worker thread), each a local batch on threads
    threads of its worker (1 suits one Dask thread per core; 0 is every core).
    The other keywords are area.batch's; an area's terrain costs travel with it.
    Raises on the caller's side, before anything is sent, for the errors of a
    local batch."""
    queries = np.asarray(queries) if not isinstance(queries, np.ndarray) else queries
    count = area._check_queries(queries)
    # NB: an empty local batch checks the keywords here, before anything is sent.
    area.batch(queries[:0], kind, rule=rule, threads=1, agent_size=agent_size, budget=budget, closest=closest,
               terrain=terrain)
    if chunk_size is None:
        workers = max(1, sum(client.nthreads().values()))
        chunk_size = max(1, math.ceil(count / (4 * workers)))
    elif not isinstance(chunk_size, (int, np.integer)) or chunk_size < 1:
        raise ValueError(f"chunk_size: expected a positive integer, got {chunk_size!r}")
    if count == 0:
        return BatchResult.concatenate([])
    shared = client.scatter(area, broadcast=True, hash=False)
    chunks = [queries[i : i + chunk_size] for i in range(0, count, chunk_size)]
    futures = client.map(
        _run_chunk, [shared] * len(chunks), chunks, kind=kind, rule=rule, threads=threads,
        agent_size=agent_size, budget=budget, closest=closest, terrain=terrain, pure=False
    )
    parts = [BatchResult(*answer) for answer in client.gather(futures)]
    return BatchResult.concatenate(parts)
