"""Runs the module's pytest suite for CTest. NB: pytest's exit code 5 (no
test collected) is a failure here: it means the tests or the module went
missing, not that all is well."""

import sys

import pytest

# NB: guarded, since Dask's worker processes start by importing this file again.
if __name__ == "__main__":
    code = pytest.main(sys.argv[1:])
    if code == pytest.ExitCode.NO_TESTS_COLLECTED:
        print("run_pytest: pytest collected no tests", file=sys.stderr)
        sys.exit(1)
    sys.exit(int(code))
