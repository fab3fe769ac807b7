"""A call whose memory the library cannot get raises MemoryError, and the
area answers rightly after it. The memory is cut with an address-space limit
in a child interpreter, so the test suite's own process is never starved."""
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent(
    """
    import resource
    import numpy as np
    import trailgrid

    def address_space():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024

    side = 2000
    area = trailgrid.Area(np.zeros((side, side), bool))
    assert area.optimal((0, 0), (3, 3)).status == trailgrid.Status.FOUND
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    # Room for the field's own output array, not for the library's work on it.
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + side * side * 8 + (32 << 20), hard))
    output = np.ones(side * side)
    del output
    try:
        area.field((0, 0))
        print("answered")
    except MemoryError:
        print("MemoryError")
    resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    distances = area.field((0, 0))
    print(distances[0, 1], distances[side - 1, 0])
    print(area.optimal((0, 0), (side - 1, side - 1)).status.name)
    """
)


@pytest.mark.skipif(
    any(name in os.environ.get("LD_PRELOAD", "") for name in ("asan", "tsan")),
    reason="the sanitizers' runtimes reserve far more address space than any limit here allows",
)
def test_a_field_without_memory_raises_memory_error_and_the_area_stays_right():
    child = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr
    assert child.stdout.split("\n")[:3] == ["MemoryError", "1.0 1999.0", "FOUND"]
