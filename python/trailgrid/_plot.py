"""Pictures of areas, paths and fields with matplotlib (imported only here)."""

import numpy as np


def plot(area, path=None, field=None, *, ax=None, cmap="viridis"):
    """Draws area's walls, a field (an array of the area's shape; NaN or inf
    left blank) under them and one path or several (Path objects or (N, 2)
    arrays of (row, col)) over them, on ax or a new figure's axes. Returns
    the axes."""
    import matplotlib.pyplot as plt

    if ax is None:
        _, ax = plt.subplots()
    rows, cols = area.shape
    if field is not None:
        field = np.asarray(field, dtype=float)
        if field.shape != area.shape:
            raise ValueError(f"field: expected shape {area.shape}, got {field.shape}")
        ax.imshow(np.ma.masked_invalid(field), cmap=cmap, interpolation="nearest")
    walls = np.zeros((rows, cols, 4))
    walls[area.walls] = (0.15, 0.2, 0.45, 1.0)
    if field is None:
        walls[~area.walls] = (1.0, 1.0, 1.0, 1.0)
    ax.imshow(walls, interpolation="nearest")
    paths = [] if path is None else path if isinstance(path, (list, tuple)) else [path]
    for p in paths:
        points = np.asarray(getattr(p, "points", p))
        if points.ndim != 2 or points.shape[1] != 2:
            raise ValueError(f"path: expected (N, 2) points of (row, col), got shape {points.shape}")
        ax.plot(points[:, 1], points[:, 0], color="#2ca02c", linewidth=2)
    ax.set_xlim(-0.5, cols - 0.5)
    ax.set_ylim(rows - 0.5, -0.5)
    return ax
