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
_RECORDING = re.compile(r"""recording\(\s*'[^']*'\s*,\s*'([^']*)'\s*,\s*'[^']*'\s*,\s*'(/sounds/[^']+)'\s*,\s*([0-9.]+)""")


def recordings(catalogue_file=DEFAULT_CATALOGUE):
    """(archive path, display name, default volume) of every recording, in catalogue order."""
    with open(catalogue_file, encoding="utf-8") as f:
        source = f.read()
    found = [("sounds/" + path[len("/sounds/"):], name, float(volume))
             for name, path, volume in _RECORDING.findall(source)]
    paths = {path for path, _, _ in found}
    if len(found) != EXPECTED_RECORDINGS or len(paths) != len(found):
        raise ValueError(f"{catalogue_file}: expected {EXPECTED_RECORDINGS} distinct recordings, found {len(paths)}")
    return found


def recording_paths(catalogue_file=DEFAULT_CATALOGUE):
    """Archive paths of every recording, in catalogue order."""
    return [path for path, _, _ in recordings(catalogue_file)]


def pack_paths(catalogue_file=DEFAULT_CATALOGUE):
    """Every file a complete pack holds: the recordings and the marker."""
    return recording_paths(catalogue_file) + [MARKER]
