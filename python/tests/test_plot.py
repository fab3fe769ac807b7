import io

import numpy as np
import pytest

import trailgrid

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")


def test_plot_draws_walls_field_and_path_in_array_coordinates():
    import matplotlib.pyplot as plt

    walls = np.zeros((12, 20), dtype=bool)
    walls[2:10, 9] = True
    area = trailgrid.Area(walls)
    path = area.optimal((5, 2), (5, 17), every_cell=True)
    field = np.arange(walls.size, dtype=float).reshape(walls.shape)
    field[walls] = np.nan
    ax = trailgrid.plot(area, path=path, field=field)
    assert len(ax.images) == 2
    shown = ax.images[1].get_array()
    assert shown.shape == (12, 20, 4)
    np.testing.assert_array_equal(shown[..., 3] > 0, walls)  # walls opaque, the field seen elsewhere
    line = ax.lines[0]
    np.testing.assert_array_equal(line.get_xdata(), path.points[:, 1])
    np.testing.assert_array_equal(line.get_ydata(), path.points[:, 0])
    png = io.BytesIO()
    ax.figure.savefig(png, format="png")
    assert png.getvalue()[:8] == b"\x89PNG\r\n\x1a\n"
    plt.close(ax.figure)


def test_plot_refuses_a_field_or_path_of_the_wrong_shape():
    import matplotlib.pyplot as plt

    area = trailgrid.Area(np.zeros((4, 5), dtype=bool))
    _, ax = plt.subplots()
    with pytest.raises(ValueError, match=r"field: expected shape \(4, 5\), got \(5, 4\)"):
        trailgrid.plot(area, field=np.zeros((5, 4)), ax=ax)
    with pytest.raises(ValueError, match=r"path: expected \(N, 2\) points"):
        trailgrid.plot(area, path=np.zeros((3, 3)), ax=ax)
    plt.close(ax.figure)
