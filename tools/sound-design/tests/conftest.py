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
    subprocess.run([os.path.join(TOOL, "sound-design"), "render", "--quiet"], check=True)
    return os.path.join(library.DEFAULT_OUT, "sounds")
