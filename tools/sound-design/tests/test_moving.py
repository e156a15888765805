"""Moving sources in a room: laid in overlapping pieces, a source that stays put is
heard exactly as if placed whole, and one that moves is heard from where it goes."""
import numpy as np

from designer.loop import Loop
from designer.units import moving, rooms

LOOP = Loop(3, rate=8000)
ROOM = rooms.Room((20.0, 6.0, 4.0), walls="plaster")
LISTENER = (10.0, 3.0, 1.6)


def scene():
    return rooms.Scene(LOOP, ROOM, np.random.default_rng(1), LISTENER)


def test_a_source_that_stays_put_is_heard_as_if_placed_whole():
    sound = np.random.default_rng(0).standard_normal(int(1.7 * LOOP.rate))
    whole, pieces = scene(), scene()
    whole.add(sound, 0.9, (4.0, 1.0, 1.0))
    moving.along(pieces, sound, 0.9, lambda t: (4.0, 1.0, 1.0), hop_s=0.2)
    assert np.allclose(whole.render(), pieces.render(), atol=1e-9 * np.abs(whole.direct).max())


def test_a_source_going_from_left_to_right_is_heard_going_so():
    sound = np.random.default_rng(0).standard_normal(LOOP.length)
    passing = scene()
    # The listener faces along the room's length, so their left is the width's far side.
    moving.along(passing, sound, 0, lambda t: (10.5, 5.5 - 5.0 * t / LOOP.seconds, 1.6), hop_s=0.25)
    left, right = passing.direct ** 2
    third = LOOP.length // 3
    assert left[:third].sum() > 2 * right[:third].sum()
    assert right[-third:].sum() > 2 * left[-third:].sum()
