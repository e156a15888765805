"""气泡 bubbles: an aquarium heard from close by: two airstones streaming fine bubbles, an
ornament letting big ones go one after another, the surface fizzing where they burst,
and the air pump's soft buzz beside the tank.

An airstone's pores release bubbles of half a millimetre to one and a half in radius
at random, some fifty a second from each stone, as the pump's flow surges and eases;
each rings as it pinches off at its Minnaert pitch (3 / radius: 2–6 kHz), briefly, as
small bubbles do. The ornament's single orifice lets a big bubble go four times a second,
nearly evenly and all of one size (3 mm, near 950 Hz), each a low bloop that climbs a
little as its neck snaps. At the surface the fine ones burst in tiny clicks and the big
ones in plops, over a soft wash of broken water. The pump's diaphragm is driven by an
electromagnet from the mains: a 50 Hz buzz rich in harmonics, faint.
"""
import numpy as np

from designer.units import bubble_trains, bubbles, events, machines, modulation, noise, shot, space

SECONDS = 62
SEED = 17
QUALITY = 6

STONES = [dict(side=-0.55, per_second=60.0), dict(side=0.45, per_second=45.0)]
FINE_M = (0.5e-3, 1.6e-3)        # airstone bubbles' radii
BIG_M = 3.2e-3                   # the ornament's bubbles
BIG_PER_S = 4.0
BIG_SIDE = 0.15
RISE_S = 0.5                     # from the bottom to the surface
FIZZ = 0.05                      # the fine bubbles bursting, beside their ring
PLOP = 0.5
WASH = 0.015
PUMP = 0.006
ATTACK_CYCLES = 1.0
ROOM = 0.2


def stone(loop, rng, side, per_second):
    """One airstone's stream: release times following the pump's surging flow, radii from
    the power law between the stone's sizes, each bubble ringing as it pinches off, a
    little to either side of the stone. Returns the track and the release times."""
    flow = modulation.positive(modulation.wander(loop, rng, 0.1, 1.2, samples=loop.length // 100), 0.2)
    times = events.modulated(loop, rng, per_second * flow)
    radii = bubbles.radii(rng, times.size, *FINE_M, exponent=2.3)
    gains = (radii / 1e-3) ** 0.5 * 10 ** (rng.normal(0, 3, times.size) / 20)
    track = bubble_trains.lay(loop.length, loop.rate, times, radii, rng.uniform(0, 0.15, times.size), gains,
                              side + rng.uniform(-0.12, 0.12, times.size), width_s=0.03,
                              attack_cycles=ATTACK_CYCLES)
    return track, times


def ornament(loop, rng):
    """The ornament's orifice: a big bubble four times a second, nearly evenly and nearly
    one size, each a bloop rising as its neck snaps. Returns the track and release times."""
    times = bubble_trains.releases(loop.seconds, rng, BIG_PER_S, 0.08)
    radii = BIG_M * rng.uniform(0.96, 1.04, times.size)
    gains = 3.0 * rng.uniform(0.8, 1.1, times.size)
    track = bubble_trains.lay(loop.length, loop.rate, times, radii, rng.uniform(0.04, 0.1, times.size), gains,
                              np.full(times.size, BIG_SIDE), width_s=0.12)
    return track, times


def surface(loop, rng, fine, big):
    """Where the bubbles reach the surface: the fine ones (released at `fine` times on
    each side) burst in tiny clicks, the big ones (`big`) in plops, each a small cavity
    closing with a quick rising ring and a splash; a soft wash of broken water over it."""
    out = loop.zeros(2)
    kernels = [shot.tick(rng, loop.rate, 0.002, 3000, 12000) for _ in range(6)]
    for (side, times) in fine:
        train = np.zeros(loop.length)
        bursts = (times + RISE_S * rng.uniform(0.9, 1.1, times.size)) % loop.seconds
        at = np.round(bursts * loop.rate).astype(np.int64) % loop.length
        np.add.at(train, at, rng.pareto(2.5, at.size) + 0.3)
        out += space.pan(FIZZ * shot.ring(loop, rng, train, kernels), side)
    arrive = (big + 1.3 * RISE_S * rng.uniform(0.95, 1.05, big.size)) % loop.seconds
    radii = rng.uniform(1.2e-3, 2.2e-3, big.size)
    out += bubble_trains.lay(loop.length, loop.rate, arrive, radii, rng.uniform(0.15, 0.35, big.size),
                             PLOP * rng.uniform(0.6, 1.0, big.size), np.full(big.size, BIG_SIDE), width_s=0.05)
    splash = np.zeros(loop.length)
    landing = np.round(arrive * loop.rate).astype(np.int64) % loop.length
    np.add.at(splash, landing, PLOP * rng.uniform(0.5, 1, big.size))
    out += space.pan(shot.ring(loop, rng, splash, [shot.tick(rng, loop.rate, 0.012, 1500, 9000) for _ in range(4)]),
                     BIG_SIDE)
    churn = modulation.positive(modulation.wander(loop, rng, 0.2, 2.0, samples=loop.length // 100), 0.3)
    out += WASH * noise.band(loop, rng, 800, 10000, channels=2, slope_db_per_octave=-3) * \
        modulation.stretch(churn, loop.length)
    return out


def render(loop, rng):
    fine, streams = [], loop.zeros(2)
    for s in STONES:
        track, times = stone(loop, rng, s["side"], s["per_second"])
        streams += track
        fine.append((s["side"], times))
    big, big_times = ornament(loop, rng)
    water = streams + big + surface(loop, rng, fine, big_times)
    pump = PUMP * machines.hum(loop, rng, {1: 1.0, 2: 0.7, 3: 0.5, 4: 0.35, 5: 0.3, 6: 0.2, 8: 0.12, 10: 0.08})
    room = space.room_response(loop.rate, rng, 0.4, predelay_s=0.004, early=8, early_span_s=0.02)
    return space.reverberate(loop, water + space.pan(pump, 0.7), room, wet=ROOM)
