"""Animals calling in a scene: who calls when, and from where.

Each individual has its place (a side and a distance) and calls at irregular times, in
bouts where its kind calls in bouts; another may answer a call after a moment. What is
heard of a call depends on its distance: 1/r spreading, air taking the highs off, and
the space's reverberation, which for a far caller stands level with the call itself.
"""
from dataclasses import dataclass

import numpy as np

from ..loop import Loop
from . import space


@dataclass(frozen=True)
class Caller:
    position: float        # −1 left … +1 right
    distance_m: float
    level: float = 1.0     # how loud this one calls, beside the others at a metre


def scattered(rng: np.random.Generator, count: int, distance_m: tuple[float, float],
              sides: tuple[float, float] = (-0.9, 0.9), level_db: float = 3.0) -> list[Caller]:
    """`count` callers spread across the field: sides spaced evenly with a little play (so
    no two stand at one place), distances log-uniform, levels scattered by `level_db`."""
    slots = np.linspace(*sides, count) if count > 1 else np.array([np.mean(sides)])
    play = (sides[1] - sides[0]) / max(count, 1) * 0.3
    positions = rng.permutation(slots + rng.uniform(-play, play, count))
    distances = np.exp(rng.uniform(np.log(distance_m[0]), np.log(distance_m[1]), count))
    levels = 10 ** (rng.normal(0, level_db / 2, count) / 20)
    return [Caller(float(p), float(d), float(v)) for p, d, v in zip(positions, distances, levels)]


def bouts(loop: Loop, rng: np.random.Generator, gap_s: tuple[float, float], per_bout: tuple[int, int],
          within_s: tuple[float, float]) -> np.ndarray:
    """Call times (s on the loop) in bouts: bouts apart by irregular gaps between the two
    of `gap_s` (closing the circle, as `events.spaced`), each of a count of calls drawn
    from `per_bout` (inclusive), apart by intervals drawn from `within_s`."""
    from . import events
    out = []
    for start in events.spaced(loop, rng, *gap_s):
        count = int(rng.integers(per_bout[0], per_bout[1] + 1))
        out.append(start + np.concatenate([[0.0], np.cumsum(rng.uniform(*within_s, count - 1))]))
    return np.sort(np.concatenate(out) % loop.seconds) if out else np.zeros(0)


def heard(call: np.ndarray, rate: int, caller: Caller, through_air: bool = True) -> np.ndarray:
    """A mono call as it reaches the listener from `caller`: spread over the distance
    (from a metre) and, through air, the highs absorbed; then panned. Water absorbs so
    little below a few kilohertz that under it only the spreading counts."""
    if through_air:
        travelled = space.air(call, rate, caller.distance_m)
    else:
        travelled = call / max(caller.distance_m, 1.0)
    return space.pan(caller.level * travelled, caller.position)


def send(distance_m: float, near_m: float = 5.0, far_m: float = 200.0) -> float:
    """How much of a call goes to the space's reverberation against its direct sound: a
    little for a near caller, as much as the direct sound for one at `far_m` and more
    beyond, since the direct sound falls as 1/r while the reverberant field does not."""
    return float(np.clip(distance_m / far_m, near_m / far_m, 4.0))


class Scene:
    """A stereo bus of direct sound and one of sound sent to the space, reverberated
    together at the end."""

    def __init__(self, loop: Loop, through_air: bool = True):
        self.loop = loop
        self.through_air = through_air
        self.direct = loop.zeros(2)
        self.wet = loop.zeros(2)

    def place(self, call: np.ndarray, at: float, caller: Caller, near_m: float = 5.0, far_m: float = 200.0) -> None:
        """A mono call from `caller` at `at` seconds, its direct sound and its share of the
        reverberation."""
        pair = heard(call, self.loop.rate, caller, self.through_air)
        self.loop.add(self.direct, pair, float(at))
        self.loop.add(self.wet, send(caller.distance_m, near_m, far_m) * pair, float(at))

    def mix(self, response: np.ndarray) -> np.ndarray:
        """The direct sound and the space's answer to what was sent to it."""
        return self.direct + space.reverberate(self.loop, self.wet, response, 1.0, dry_gain=0.0)
