import os
import sys

# NB: the tests' own helpers import as plain modules.
sys.path.insert(0, os.path.dirname(__file__))
