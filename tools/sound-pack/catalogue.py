"""The sound pack's expected layout, read from the interface's catalogue.

The catalogue (interface/src/catalogue/sounds.ts) is the one list of recordings; the
pack must hold each of them at "sounds/" + its catalogue path without "/sounds/",
plus the marker "sounds/silence.wav" that tells the program the pack is installed.
"""
import os
import re

MARKER = "sounds/silence.wav"
EXPECTED_RECORDINGS = 82

DEFAULT_CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interface", "src",
                                 "catalogue", "sounds.ts")

# recording('nature_river', '溪流', 'Nature', '/sounds/nature/river.mp3', 0.18)
_RECORDING = re.compile(r"""recording\(\s*'[^']*'\s*,\s*'[^']*'\s*,\s*'[^']*'\s*,\s*'(/sounds/[^']+)'""")


def recording_paths(catalogue_file=DEFAULT_CATALOGUE):
    """Archive paths of every recording, in catalogue order."""
    with open(catalogue_file, encoding="utf-8") as f:
        source = f.read()
    paths = ["sounds/" + path[len("/sounds/"):] for path in _RECORDING.findall(source)]
    if len(paths) != EXPECTED_RECORDINGS or len(set(paths)) != len(paths):
        raise ValueError(f"{catalogue_file}: expected {EXPECTED_RECORDINGS} distinct recordings, found {len(set(paths))}")
    return paths


def pack_paths(catalogue_file=DEFAULT_CATALOGUE):
    """Every file a complete pack holds: the recordings and the marker."""
    return recording_paths(catalogue_file) + [MARKER]
