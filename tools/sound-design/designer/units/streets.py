"""People on foot in town: the paving under them and passers-by crossing near the
listener, each drifting across the field as they go."""
import numpy as np

from ..loop import Loop
from . import footsteps, modulation, space

PAVING = footsteps.Surface(
    grains=(
        # The heel's hard contact with the stone: a few sharp knocks at once.
        footsteps.Grains(per_step=25, hz=(900, 4500), cycles=(1.0, 2.0), tail=1.8, load=1.0, gain=1.4),
        # Grit under the sole, crushed as it rolls and pushes off.
        footsteps.Grains(per_step=45, hz=(2500, 10000), cycles=(1.0, 2.5), tail=2.5, load=0.3, shear=1.0, gain=0.5),
    ),
    thud_hz=150, thud=0.25, thud_decay_s=0.035, seconds=0.7,
)


def passers_by(loop: Loop, rng: np.random.Generator, count: int, distance_m=(2.5, 10.0),
               surface: footsteps.Surface = PAVING) -> np.ndarray:
    """`count` walkers crossing near the listener on `surface`, each at their own
    distance, drifting slowly from side to side of the field as they go (stereo)."""
    out = loop.zeros(2)
    for _ in range(count):
        steps = footsteps.gait(loop, rng, steps_per_second=(1.7, 2.05), bout_s=(8.0, 20.0), pause_s=(2.0, 8.0))
        mono = footsteps.walk(loop, rng, steps, surface, spread=0.0).sum(axis=0)
        mono = space.air(mono, loop.rate, rng.uniform(*distance_m))
        drift = np.clip(0.8 * modulation.stretch(modulation.wander(loop, rng, 0.01, 0.05, loop.length // 480),
                                                 loop.length), -1, 1)
        angle = (drift + 1) * np.pi / 4
        out += np.stack([np.cos(angle) * mono, np.sin(angle) * mono])
    return out
