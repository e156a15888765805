"""马蹄声 horse gallop: a horse galloping round a paddock's turf track, heard from inside it.

The gallop is a four-beat gait: the hind feet land one just after the other, then the
forefeet, the leading fore last and hardest, and then all four are off the ground for a
moment (the suspension) before the next stride: "ba-da-da-dum … ba-da-da-dum", a little
over two strides a second. Each hoof strikes the turf as half a tonne comes down on it:
a dull thump of the ground, the hoof's own knock, and clods and grit thrown up. The
horse breathes once a stride, its gut and lungs swinging with the stride, a rough blow
out of the nostrils; the bit and buckles jingle and the saddle creaks with every swing of
the head. It goes round the oval track, the listener standing inside it off to one side: nearer and
brighter down one straight, further and darker round the far turn, crossing from side to
side, the sound arriving later the further it has to come (its hoofbeats crowding a
little as it comes and spreading as it goes).
"""
import numpy as np
from scipy import signal

from designer.units import filters, modal, modulation, noise, space

SECONDS = 67.5
SEED = 4
QUALITY = 4

SPEED_OF_SOUND = 343.0
LAPS = 5
STRAIGHT_M = 30.0               # the oval's two straights
TURN_RADIUS_M = 12.0            # and its two half-circle turns
LISTENER = (4.0, 10.0)          # where the listener stands (m), the near straight along y = 0
NEAREST_M = 10.0
STRIDE_HZ = 2.15
# The gallop's footfalls in a stride (left lead): hind right, hind left, fore right, fore
# left; when each lands (fraction of the stride) and how hard.
FOOTFALLS = [(0.00, 0.85, -1), (0.13, 0.9, 1), (0.34, 1.0, -1), (0.49, 1.15, 1)]


def track_position(distance_m):
    """Where on the oval a distance run (m) puts the horse: (x along the straights, y
    across), the near straight along y = 0 from its middle."""
    lap = 2 * STRAIGHT_M + 2 * np.pi * TURN_RADIUS_M
    s = np.mod(distance_m, lap)
    x, y = np.empty_like(s), np.empty_like(s)
    half = STRAIGHT_M / 2
    turn = np.pi * TURN_RADIUS_M
    a = s < half
    x[a], y[a] = s[a], 0.0
    b = (s >= half) & (s < half + turn)
    theta = (s[b] - half) / TURN_RADIUS_M
    x[b], y[b] = half + TURN_RADIUS_M * np.sin(theta), TURN_RADIUS_M * (1 - np.cos(theta))
    c = (s >= half + turn) & (s < half + turn + STRAIGHT_M)
    x[c], y[c] = half - (s[c] - half - turn), 2 * TURN_RADIUS_M
    d = s >= half + turn + STRAIGHT_M
    theta = (s[d] - half - turn - STRAIGHT_M) / TURN_RADIUS_M
    x[d], y[d] = -half - TURN_RADIUS_M * np.sin(theta), TURN_RADIUS_M * (1 + np.cos(theta))
    e = s >= lap - half
    x[e], y[e] = -(lap - s[e]), 0.0
    return x, y


def strides(loop, rng):
    """The stride starts (s, on the horse's own clock): a steady gallop, each stride a
    little long or short, their total a whole number so the seam is one stride more."""
    count = int(round(loop.seconds * STRIDE_HZ))
    lengths = (1 + 0.025 * rng.standard_normal(count)) / STRIDE_HZ
    lengths *= loop.seconds / lengths.sum()
    return np.concatenate([[0.0], np.cumsum(lengths)[:-1]]), lengths


def hoof(rng, rate, force):
    """One hoof coming down on turf: the ground's thump as the weight lands on it, the
    hoof wall's short knock, and clods and grit thrown up a moment later."""
    n = int(0.25 * rate)
    t = np.arange(n) / rate
    # The load rises over about 15 ms: the ground answers its rise at its own low pitch.
    rise = rng.uniform(0.010, 0.02)
    load = np.clip(t / rise, 0, 1) ** 2
    push = np.diff(load, prepend=0.0) * rate * rise
    thump = signal.sosfilt(filters.resonator_sos(rng.uniform(70, 110), rng.uniform(0.04, 0.07), rate), push)
    thump += 0.5 * signal.sosfilt(filters.resonator_sos(rng.uniform(160, 240), 0.04, rate), push)
    knock = modal.strike(modal.modes(rng.uniform(500, 900) * np.array([1, 2.1, 3.4]), [0.03, 0.02, 0.012],
                                     [1, 0.5, 0.3], rate, 0.05, rng), rate, 0.0015)
    grit = rng.standard_normal(n) * np.exp(-t / rng.uniform(0.008, 0.02)) * np.clip((t - 0.004) / 0.004, 0, 1)
    grit = signal.sosfilt(signal.butter(2, [700, 6000], "bandpass", fs=rate, output="sos"), grit)
    out = 0.8 * thump + 0.45 * np.pad(knock, (0, n - knock.size)) + rng.uniform(0.25, 0.5) * grit
    # A few clods land back on the turf after the hoof has left.
    for at in rng.uniform(0.03, 0.12, rng.integers(0, 3)):
        i = int(at * rate)
        width = int(0.012 * rate)
        clod = rng.standard_normal(width) * np.exp(-np.arange(width) / (0.003 * rate))
        clod = signal.sosfilt(signal.butter(2, [500, 3500], "bandpass", fs=rate, output="sos"), clod)
        out[i:i + width] += rng.uniform(0.03, 0.08) * clod[: n - i]
    return force * out


def blow(rng, rate):
    """The breath a galloping horse takes with each stride: a rough rush out of its
    nostrils, flapping a little."""
    seconds = rng.uniform(0.12, 0.17)
    n = int(seconds * rate)
    t = np.arange(n) / rate
    rush = signal.sosfilt(signal.butter(2, [250, 2200], "bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    flutter = 1 + 0.5 * np.sin(2 * np.pi * rng.uniform(25, 40) * t)
    return rush * flutter * np.sin(np.pi * t / seconds) ** 1.5


def tack(rng, rate):
    """The bit's rings and the buckles jingling as the head swings, and a creak of the
    saddle's leather."""
    out = np.zeros(int(0.2 * rate))
    for at in np.sort(rng.uniform(0, 0.05, rng.integers(2, 5))):
        ring = modal.modes(rng.uniform(2800, 5200) * np.array([1, 2.76, 5.4]), [0.12, 0.07, 0.04],
                           [1, 0.5, 0.25], rate, 0.15, rng)
        i = int(at * rate)
        out[i:i + ring.size] += rng.uniform(0.3, 1.0) * ring[: out.size - i]
    creak = rng.standard_normal(out.size) * np.exp(-0.5 * ((np.arange(out.size) / rate - 0.08) / 0.025) ** 2)
    creak = signal.sosfilt(filters.resonator_sos(rng.uniform(600, 1100), 0.01, rate), creak)
    return out + 0.6 * creak


def render(loop, rng):
    starts, lengths = strides(loop, rng)
    lap_m = 2 * STRAIGHT_M + 2 * np.pi * TURN_RADIUS_M
    speed = LAPS * lap_m / loop.seconds
    begin = rng.uniform(0, lap_m)
    out = loop.zeros(2)

    def place(sound, when):
        """A sound the horse makes at `when` (its own clock), heard at the rail: later by
        the distance, fainter, darker, at the side the horse is on."""
        x, y = track_position(np.array([begin + speed * when]))
        dx, dy = x[0] - LISTENER[0], y[0] - LISTENER[1]
        r = float(np.hypot(dx, dy))
        mono = space.air(sound, loop.rate, r) * NEAREST_M
        loop.add(out, space.pan(mono, np.clip(dx / r, -1, 1) * 0.9), float(when + r / SPEED_OF_SOUND))

    for start, length in zip(starts, lengths):
        effort = rng.lognormal(0, 0.06)
        for phase, force, _ in FOOTFALLS:
            when = start + phase * length + rng.normal(0, 0.004)
            place(hoof(rng, loop.rate, force * effort * rng.lognormal(0, 0.1)), when)
        place(0.1 * blow(rng, loop.rate), start + rng.uniform(0.3, 0.36) * length)
        place(0.05 * tack(rng, loop.rate), start + rng.uniform(0.34, 0.42) * length)
    # A breeze over the open field, and the ground and stands throwing the gallop back.
    field = space.room_response(loop.rate, rng, 0.9, bright_rt60_s=0.35, predelay_s=0.02, early=8,
                                early_span_s=0.12)
    out = space.reverberate(loop, out, field, 0.07)
    breeze = noise.coloured(loop, rng, -4, channels=2, low_hz=40, high_hz=4000)
    breeze *= modulation.positive(modulation.stretch(
        modulation.wander(loop, rng, 0.03, 0.2, loop.length // 100), loop.length), 0.3)
    return out + 0.004 * breeze
