"""雷声 thunder: near and distant strikes, each a crack then a long rolling rumble.

Each strike is a lightning channel kilometres long (a tortuous main channel from the
ground into the cloud, a run through the cloud, a few branches), every piece of it
sending an N-wave that arrives when its distance allows: the nearest pieces first, as a
crack when the strike is close, then many seconds of rumble from the rest, clapping
where the channel runs across the line of sight. Air takes the highs off with distance,
so near strikes are bright and far ones dark; the land around echoes them. Strikes come
every 15–60 s; between them only a faint, low wind.
"""
import numpy as np
from scipy import signal

from designer import loudness
from designer.units import events, lightning, modulation, noise, space

SECONDS = 160
SEED = 7
QUALITY = 4
STRIKE_RATE = 16000          # strikes are made at this rate: thunder has little above 5 kHz

# Kinds of strike: how far away the channel meets the ground (m) and how loud the strike
# is made beside a near one (dB): a far strike is left audible over rain the user adds.
NEAR = dict(distance=(500, 1200), level_db=(-1.5, 0.0))
DISTANT = dict(distance=(3500, 9000), level_db=(-7.0, -4.0))
ORDER = [NEAR, DISTANT, DISTANT, NEAR, DISTANT, NEAR]
LOWEST_HZ = 50.0             # below this a loudspeaker gives little: swings nobody hears
DRY = 0.6                    # the thunder as it comes, beside its echo from the land
PEAK_ROOM_DB = 16.0          # how far a strike's loudest clap may stand above its loudness
BED_DB = -34.0               # the wind between strikes, beside a near strike's loudness


def strike(rng, kind, rate):
    """One strike as a stereo pair at `rate`, its level set by its kind."""
    points, headings, radii = lightning.channel(
        rng, rng.uniform(*kind["distance"]), height_m=rng.uniform(3000, 5500),
        cloud_run_m=rng.uniform(2000, 6000), branches=int(rng.integers(2, 6)))
    pair, _ = lightning.thunder(rng, points, headings, radii, STRIKE_RATE)
    # A moment of quiet before the first arrival, so the resampling has room to start.
    pair = np.pad(pair, ((0, 0), (STRIKE_RATE // 20, 0)))
    # The land around throws it back: a long, dark outdoor echo.
    land = space.room_response(STRIKE_RATE, rng, 3.0, bright_rt60_s=1.2, predelay_s=0.08, early=12,
                               early_span_s=0.6)
    wet = np.stack([signal.fftconvolve(pair[c], land[c]) for c in range(2)])
    wet[:, : pair.shape[1]] += pair * DRY
    # What a loudspeaker can give of it: no infrasound spending the headroom.
    wet = signal.sosfilt(signal.butter(2, LOWEST_HZ, "highpass", fs=STRIKE_RATE, output="sos"), wet, axis=-1)
    up = signal.resample_poly(wet, rate // STRIKE_RATE, 1, axis=-1)
    # Set at its kind's loudness; a strike whose loudest clap stands more than
    # PEAK_ROOM_DB above its loudness is set quieter by as much, so that no single clap
    # decides the headroom of the whole loop.
    level = rng.uniform(*kind["level_db"])
    up /= np.abs(up).max()
    loud = loudness.integrated(up, rate)
    gain_db = level - loud - max(0.0, -loud - PEAK_ROOM_DB)
    return up * 10 ** (gain_db / 20)


def render(loop, rng):
    out = loop.zeros(2)
    times = events.spaced(loop, rng, 18, 55)
    for i, at in enumerate(times):
        loop.add(out, strike(rng, ORDER[i % len(ORDER)], loop.rate), float(at))
    # Between strikes, only the wind of the storm far off: low, slowly gusting.
    wind = noise.band(loop, rng, 70, 500, slope_db_per_octave=-3.0)
    wind *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.15), 0.4)
    # The same on both sides: a faint, far sound with no width of its own.
    return out + 10 ** (BED_DB / 20) * np.stack([wind, wind])
