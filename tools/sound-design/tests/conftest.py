import os
import subprocess
import sys

import pytest

TOOL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOL)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from designer import library  # noqa: E402


@pytest.fixture(scope="session", autouse=True)
def rendered_library():
    """The library as the build renders it (cached: only changed recipes render again)."""
    jobs = str(min(6, os.cpu_count() or 1))
    subprocess.run([os.path.join(TOOL, "sound-design"), "render", "--quiet", "--jobs", jobs], check=True)
    return os.path.join(library.DEFAULT_OUT, "sounds")
