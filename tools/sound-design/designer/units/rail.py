"""Wheels over rail joints: where a train's axles sit and when each strikes a joint.

A passenger car rides on two bogies, each with two axles, so a joint is struck in
pairs: the "ta-tak" of one bogie's axles (their spacing over the speed apart), then the
next bogie's. The rear bogie of one car and the front bogie of the next sit close
together across the coupling, so the pattern heard is two pairs close together, then a
car's length of quiet: its period is the car's length over the speed.
"""
from dataclasses import dataclass

import numpy as np

from . import modal


@dataclass(frozen=True)
class Consist:
    cars: int
    car_m: float = 26.0            # coupler to coupler
    bogie_centres_m: float = 18.0  # between a car's two bogie pivots
    axle_m: float = 2.5            # between a bogie's two axles

    @property
    def length_m(self) -> float:
        return self.cars * self.car_m

    def axles(self) -> np.ndarray:
        """Each axle's distance behind the train's front (m), front to back."""
        overhang = (self.car_m - self.bogie_centres_m) / 2
        car = np.array([overhang + bogie + axle for bogie in (0.0, self.bogie_centres_m)
                        for axle in (-self.axle_m / 2, self.axle_m / 2)])
        return np.concatenate([k * self.car_m + car for k in range(self.cars)])


def crossings(times_s: np.ndarray, travelled_m: np.ndarray, offsets_m: np.ndarray, spacing_m: float,
              phase_m: float = 0.0) -> tuple[np.ndarray, np.ndarray]:
    """When points riding `offsets_m` behind a reference pass the joints of a track laid
    every `spacing_m` (the first at `phase_m`), given the reference's distance travelled
    (`travelled_m`, never falling) at `times_s`. Returns the times and, for each, the
    index of the offset that struck, in time order."""
    found_t, found_i = [], []
    for index, offset in enumerate(np.asarray(offsets_m, dtype=float)):
        position = travelled_m - offset
        first = np.ceil((position[0] - phase_m) / spacing_m)
        last = np.floor((position[-1] - phase_m) / spacing_m)
        joints = phase_m + spacing_m * np.arange(first, last + 1)
        found_t.append(np.interp(joints, position, times_s))
        found_i.append(np.full(joints.size, index))
    t, i = np.concatenate(found_t), np.concatenate(found_i)
    order = np.argsort(t, kind="stable")
    return t[order], i[order]


# A wheel's ring when struck at the tread (a 0.9 m wheel's lowest radial and axial
# modes), and the rail's own short ring, Hz.
WHEEL_HZ = np.array([420.0, 1150.0, 1980.0, 2950.0, 4100.0])
RAIL_HZ = np.array([760.0, 1450.0])


def knock(rng: np.random.Generator, rate: int, loss_db_per_m=None, distance_m: float = 0.0,
          body_hz: float = 65.0) -> np.ndarray:
    """One wheel crossing a joint: the tread drops into the gap and strikes the far
    rail's end, a millisecond's blow that rings the wheel (lightly damped, a little off
    its nominal modes as every wheel is), the rail (briefly) and, low and dull, the bogie
    and the body above it. Heard `distance_m` away, each mode is attenuated as
    `loss_db_per_m(hz)` says (air and ground take the highs). Peak near 1 at a metre."""
    wheel = WHEEL_HZ * rng.uniform(0.97, 1.03) * (1 + rng.uniform(-0.01, 0.01, WHEEL_HZ.size))
    hz = np.concatenate([[body_hz * rng.uniform(0.9, 1.1)], RAIL_HZ * rng.uniform(0.98, 1.02), wheel])
    decays = np.concatenate([[0.12], [0.05, 0.035], rng.uniform(0.08, 0.22, wheel.size)])
    amps = np.concatenate([[1.0], [0.7, 0.5], [0.6, 0.6, 0.5, 0.35, 0.2] * rng.uniform(0.6, 1.4, wheel.size)])
    if loss_db_per_m is not None and distance_m > 0:
        amps = amps * 10 ** (-loss_db_per_m(hz) * distance_m / 20)
    ring = modal.modes(hz, decays, amps, rate, 0.25, rng)
    # The blow itself: a click of broadband noise over about a millisecond.
    blow = int(0.0012 * rate)
    click = rng.standard_normal(blow) * np.hanning(blow) * 2.0
    if loss_db_per_m is not None and distance_m > 0:
        click *= 10 ** (-loss_db_per_m(3000.0) * distance_m / 20)
    ring[:blow] += click
    return modal.strike(ring, rate, 0.0008)
