"""雨打车顶 rain on a car roof: drumming on thin metal, heard from inside the car.

Drops (Marshall–Palmer sizes, landing as a Poisson process that follows the rain's
slow swells) strike the roof's three panels between its bows. Each blow sets the
curved steel shell's low modes ringing (a dense drum from about 60 Hz), weighted by the
mode shapes where it lands, and starts a short burst of bending waves above them, the
tap. The lining takes the highs off the taps; the small closed cabin adds its boxy
early reflections; the rain on the rest of the car comes through the body as a dull hiss.
"""
import numpy as np

from designer.units import drop_impacts, modulation, noise, panels, space

SECONDS = 70
QUALITY = 4
SEED = 21

RAIN_MM_H = 5.0            # a steady moderate rain
PANEL = dict(width_m=1.15, length_m=0.55, thickness_m=0.75e-3, radius_m=2.6)
LOSS = 0.05                # a roof with its damping pads and lining
TAP_GAIN = 1.0             # the taps against the drum, as heard under the lining
EARS = [(0.42, 0.55), (0.62, 0.55)]   # the driver's ears under the middle panel


def rain_rate(loop, rng):
    """The rain's slow swells, mm/h, as a curve over the loop."""
    return RAIN_MM_H * modulation.positive(modulation.wander(loop, rng, 0.006, 0.05, samples=2000), 0.35)


def drumming(loop, rng, times, blows, panel, pickup_gain):
    """One panel's low modes rung by the drops landing on it, at the two ears."""
    freqs, m, n = panels.shell_modes(**panel, highest_hz=400, count=60)
    freqs = freqs * rng.uniform(0.98, 1.02, freqs.size)   # no panel is ideal
    x, y = rng.uniform(0, 1, times.size), rng.uniform(0, 1, times.size)
    excitation = panels.shapes(m, n, x, y)
    # Near the lining the ears hear the local motion; odd–odd modes also radiate as a
    # whole, the more the higher they ring (far below coincidence, as all of these are).
    radiating = np.where((m % 2 == 1) & (n % 2 == 1), 1.0, 0.25) * np.minimum(freqs / 250, 1)
    ears = np.array(EARS)
    pickups = pickup_gain * (0.5 * panels.shapes(m, n, ears[:, 0], ears[:, 1]) + 0.5 * radiating)
    return panels.struck(loop, times, blows, excitation, freqs, 2.2 / (LOSS * freqs), pickups), x


def tap(rng, rate, low_hz=350, high_hz=5000, loss=LOSS, modes=90):
    """A panel above its lowest modes, where they crowd evenly in frequency (a plate's
    modal density is flat): a random set of them in a band, each decaying in 2.2/(η·f),
    so a blow taps bright and leaves a short ring in the mids."""
    t = np.arange(int(0.15 * rate)) / rate
    freqs = rng.uniform(low_hz, high_hz, modes)
    decays = 2.2 / (loss * freqs)
    ring = rng.standard_normal(modes)[:, None] * np.exp(-6.91 * t / decays[:, None])
    return np.sum(ring * np.sin(2 * np.pi * freqs[:, None] * t + rng.uniform(0, 2 * np.pi, modes)[:, None]), axis=0)


def render(loop, rng):
    rain = rain_rate(loop, rng)
    drum = 0.0
    landed = []
    for segment_gain in [0.45, 1.0, 0.55]:   # front, overhead, rear
        panel = dict(PANEL, length_m=PANEL["length_m"] * rng.uniform(0.9, 1.1))
        times, sizes = drop_impacts.landings(loop, rng, rain, panel["width_m"] * panel["length_m"])
        blows = drop_impacts.momentum(sizes) / drop_impacts.momentum(2.0)
        ring, across = drumming(loop, rng, times, blows, panel, segment_gain)
        drum = drum + ring
        landed.append((times, segment_gain * blows, across))
    times, blows, across = (np.concatenate(part) for part in zip(*landed))
    # Taps from six strips across the roof, each with its own burst, heard on its side.
    taps = loop.zeros(2)
    strip = np.minimum((across * 6).astype(int), 5)
    for z in range(6):
        here = strip == z
        burst = drop_impacts.heard(loop, times[here], blows[here], tap(rng, loop.rate))
        taps += space.pan(burst, (z - 2.5) / 3)
    lining = space.muffle(taps, loop, 2400, slope=3)
    # The rain on the rest of the car, through its body.
    outside = noise.band(loop, rng, 120, 600, channels=2, slope_db_per_octave=-3)
    outside *= modulation.stretch(rain / RAIN_MM_H, loop.length)
    dry = panels.to_loop_rate(loop, drum) + TAP_GAIN * lining + 0.02 * outside
    cabin = space.room_response(loop.rate, rng, 0.12, predelay_s=0.002, early=10, early_span_s=0.008)
    return space.reverberate(loop, dry, cabin, wet=0.35)
