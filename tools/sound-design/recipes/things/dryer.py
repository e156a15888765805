"""烘干机 tumble dryer: a load drying in a vented tumble dryer, heard from the next room's
doorway.

The drum turns once every 0.9 s. Its three baffles lift the clothes up the side until they
slide off and fall across the drum, soft thumps of cloth and the rustle of fabric two or
three times a turn, never on time. One garment has a zip: when it falls with the others
it clicks on the steel drum, ringing the shell's modes briefly, sometimes with a bounce,
so the click tends to come round with the turn. The drum rolls on its rollers and rubs
its felt seals, a low rumble that swells once a turn where it is a little out of round.
The motor hums at twice the mains, and its blower pulls the hot air through the lint
filter and out of the vent: a steady broad rush with the fan's blade-pass tone in it.
The loop is a whole number of turns.
"""
import numpy as np
from scipy import signal

from designer.loop import SAMPLE_RATE
from designer.units import machines, modal, modulation, noise, scatter, space

SECONDS = 64.8
SEED = 9
QUALITY = 3

TURN_S = 0.9
BAFFLES = 3
FALL_CHANCE = 0.8             # of the baffles' passes, those that drop a fall of clothes
ZIP_CHANCE = 0.55             # of the turns, those in which the zip's garment falls and clicks
BLOWER_RPM = 2800
BLOWER_BLADES = 12
# The drum's shell: a thin steel cylinder's ring modes, Hz.
SHELL_HZ = np.array([520.0, 930.0, 1460.0, 2180.0, 3050.0, 4120.0, 5400.0])
THUMP = 1.0
ZIP = 1.6
ROLL = 0.12
AIR = 0.09
HUM = 0.06
CLOTH_BAND = signal.butter(2, [120, 2500], "bandpass", fs=SAMPLE_RATE, output="sos")


def falls(loop, rng):
    """When the clothes fall: as each baffle nears the top, a little early or late, some
    passes dropping nothing; each fall's weight and where across the drum it lands."""
    turns = machines.whole_turns(loop.seconds, TURN_S, loop.rate)
    passes = (np.arange(turns * BAFFLES) + 0.6) * TURN_S / BAFFLES
    keep = rng.uniform(0, 1, passes.size) < FALL_CHANCE
    at = passes[keep] + rng.normal(0, 0.05, keep.sum())
    return at % loop.seconds, rng.lognormal(0, 0.4, keep.sum()), rng.uniform(-0.4, 0.4, keep.sum())


def thumps(loop, rng, at, weight, side):
    """Each fall: the drum's dull answer to the cloth's mass and the fabric's rustle as the
    bundle lands and slumps, a quarter second long."""
    n = loop.samples(0.25)
    t = np.arange(n) / loop.rate
    count = at.size
    body = scatter.modal(rng.uniform(0.6, 1.0, (count, 3)) * [1.0, 0.5, 0.3], np.array([70.0, 118.0, 185.0]),
                         np.array([0.12, 0.08, 0.05]), n, loop.rate)
    rustle = signal.sosfilt(CLOTH_BAND, rng.standard_normal((count, n)), axis=-1)
    rustle *= scatter.envelope(n, loop.rate, 0.004, rng.uniform(0.03, 0.08, count))
    grains = weight[:, None] * (0.8 * body + 0.5 * rustle)
    # The cloth meets the drum over a few milliseconds: no sharp edge to it.
    grains *= np.minimum(t / 0.004, 1.0)
    return scatter.lay_pair(loop.length, np.round(at * loop.rate).astype(np.int64), grains, side)


def zip_clicks(loop, rng, fall_at):
    """The zip on the steel drum: in some turns, with the fall nearest its garment's place,
    a hard click ringing the shell, now and then bouncing once."""
    turns = machines.whole_turns(loop.seconds, TURN_S, loop.rate)
    place = rng.uniform(0, 1)
    out = loop.zeros(2)
    for k in range(turns):
        if rng.uniform() > ZIP_CHANCE:
            continue
        due = (k + place) * TURN_S
        nearest = fall_at[np.argmin(np.abs((fall_at - due + loop.seconds / 2) % loop.seconds - loop.seconds / 2))]
        strength = rng.uniform(0.4, 1.0)
        for bounce, (delay, level) in enumerate([(0.0, 1.0), (rng.uniform(0.04, 0.09), 0.35)]):
            if bounce and rng.uniform() < 0.5:
                break
            weights = rng.uniform(0.2, 1.0, SHELL_HZ.size)
            ring = modal.modes(SHELL_HZ * rng.uniform(0.99, 1.01), 0.12 * (SHELL_HZ[0] / SHELL_HZ) ** 0.5, weights,
                               loop.rate, 0.15, rng)
            ring = modal.strike(ring, loop.rate, 0.0002)
            loop.add(out, space.pan(strength * level * ring / np.abs(ring).max(), rng.uniform(-0.3, 0.3)),
                     float(nearest + 0.01 + delay))
    return out


def one_place(pair, spread=0.5):
    """A pair of independent noises as one source's sound at two ears: mostly shared,
    `spread` of it each ear's own (the room's scattering)."""
    shared = np.sqrt(1 - spread ** 2)
    return np.stack([pair[0], shared * pair[0] + spread * pair[1]])


def render(loop, rng):
    at, weight, side = falls(loop, rng)
    tumbling = THUMP * thumps(loop, rng, at, weight, side) + ZIP * zip_clicks(loop, rng, at)
    # The drum on its rollers and seals, a little out of round.
    turn = 2 * np.pi * loop.times() / TURN_S
    round_out = 1 + 0.3 * np.sin(turn + rng.uniform(0, 2 * np.pi)) + 0.1 * np.sin(2 * turn)
    roll = one_place(noise.band(loop, rng, 40, 600, channels=2, slope_db_per_octave=-4.0)) * round_out
    # The blower: broad rush with a faint tone at its blade-pass rate, from the back.
    rush = one_place(noise.coloured(loop, rng, -3.5, channels=2, low_hz=80, high_hz=10000))
    blade_pass = machines.hum(loop, rng, {1: 1.0, 2: 0.3}, fundamental_hz=BLOWER_RPM / 60 * BLOWER_BLADES,
                              drift_hz=1.0, breathing=0.3)
    air = rush + 0.08 * np.stack([blade_pass, blade_pass])
    hum = machines.hum(loop, rng, {1: 0.3, 2: 1.0, 4: 0.3, 6: 0.1})
    dry = tumbling + ROLL * roll + AIR * air + HUM * np.stack([hum, hum])
    # Heard through the doorway from the next room: the room's answer is a large part of it.
    room = space.room_response(loop.rate, rng, 0.6, predelay_s=0.01, early=10, early_span_s=0.04)
    return space.reverberate(loop, dry, room, wet=0.35)
