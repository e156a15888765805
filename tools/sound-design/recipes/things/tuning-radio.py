"""调频收音机 tuning radio: someone turning the dial of an old valve set across the
medium-wave band at night, through static, whistles and fading stations.

Stations sit 9 kHz apart, some strong, some weak; at night their sky waves fade in and
out over seconds. The set's beat oscillator is left on, as on a communications set, so
every carrier in its passband sings at its distance from the dial: a whistle that slides
down to nothing as the dial comes onto a station and up again as it leaves. On a station
the programme comes through: a voice (a pulse source through formants gliding between
vowels, saying nothing) or a tune of the station's own. The set's automatic gain
control holds the level: between stations it turns up the static (a steady hiss of the
band with the crackle and crashes of distant lightning), and a strong carrier pushes the
static down. Everything passes the set's filters and its small speaker and sounds in a
quiet room; the dial stops on a station for a few seconds, goes on, goes back, and at the loop's end comes back
to where it began.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import broadcast, filters, machines, modulation, noise, shot, space

SECONDS = 72
SEED = 27
QUALITY = 4

SET_RATE = 24000              # the set makes nothing above its speaker's reach
PROGRAMME_RATE = 8000         # a medium-wave channel's audio
CHANNEL_KHZ = 9.0
BAND_KHZ = (945.0, 1080.0)    # the stretch of the dial turned through
PASSBAND_HZ = 4500.0          # half the set's selectivity
AUDIO_TOP_HZ = 5000.0
# Stations: channel (kHz), strength, what they send.
STATIONS = [(954, 0.8, "talk"), (972, 0.3, "music"), (990, 1.0, "talk"), (1008, 0.25, "talk"),
            (1026, 0.6, "music"), (1044, 0.4, "talk"), (1062, 0.9, "music"), (1071, 0.2, "talk")]
STATIC = 0.1                  # the band's noise against a strong carrier
FULL_GAIN = 2.5               # the most the gain control turns up, with no carrier in
MODULATION = 0.35             # how deeply the stations modulate their carriers (RMS)
CRASHES_PER_S = 0.4
WHISTLE = 0.18                # the beat note against the programme
ROOM_TONE = 0.002


def dial_path(loop, rng):
    """The dial's frequency (Hz) sample by sample: moves of a few to a few tens of kHz at a
    hand's pace, some onto a station (or just beside it), some back, with pauses between,
    and the last move back to the start so the circle closes."""
    centres = np.array([s[0] for s in STATIONS], dtype=float) * 1e3
    points = [(0.0, 1000e3)]
    t = 0.0
    while t < loop.seconds - 4:
        onto = rng.uniform() < 0.65
        # The hand stops on a station (nearly in tune) to listen, or only slows elsewhere.
        target = rng.choice(centres) + rng.normal(0, 120) if onto else rng.uniform(*BAND_KHZ) * 1e3
        speed = rng.uniform(3e3, 14e3)
        t += abs(target - points[-1][1]) / speed
        points.append((t, target))
        t += rng.uniform(1.5, 5.0) if onto else rng.uniform(0.1, 0.6)
        points.append((t, target))
    t += abs(points[0][1] - points[-1][1]) / 8e3
    points.append((t, points[0][1]))
    times = np.array([p[0] for p in points]) * loop.seconds / t
    values = np.array([p[1] for p in points])
    # A hand eases into and out of each move.
    x = loop.times()
    segment = np.clip(np.searchsorted(times, x, side="right") - 1, 0, len(times) - 2)
    u = np.clip((x - times[segment]) / np.maximum(times[segment + 1] - times[segment], 1e-9), 0, 1)
    ease = u * u * (3 - 2 * u)
    return values[segment] + (values[segment + 1] - values[segment]) * ease


def selectivity(offset_hz):
    """How much of a carrier `offset_hz` from the dial the set's filters pass."""
    r = np.square(np.asarray(offset_hz) / PASSBAND_HZ)
    r *= r
    return 1 / np.sqrt(1 + r * r)


def audio_stage(hz):
    """How much of a tone at `hz` the set's audio stage passes: it ends near 5 kHz."""
    r = np.square(np.asarray(hz) / AUDIO_TOP_HZ)
    r *= r
    return 1 / np.sqrt(1 + r * r)


def programme(rng, kind, seconds):
    """A station's programme at the channel's rate, over the whole loop."""
    loop = Loop(seconds, PROGRAMME_RATE)
    if kind == "talk":
        female = rng.uniform() < 0.4
        return broadcast.talk(loop, rng, rng.uniform(170, 230) if female else rng.uniform(95, 135), female)
    tonic = 220 * 2 ** (rng.integers(-5, 5) / 12)
    return broadcast.music(loop, rng, tonic, rng.uniform(80, 130), bowed=rng.uniform() < 0.5)


def to_rate(x, length):
    """A loop (or a pair) brought to another rate by Fourier resampling, which keeps the
    circle."""
    return np.fft.irfft(np.fft.rfft(x, axis=-1), length, axis=-1) * (length / x.shape[-1])


def static(loop, rng):
    """The band's noise: a steady hiss, crackle of far lightning, and now and then a crash."""
    hiss = noise.band(loop, rng, 100, 9000, slope_db_per_octave=-1.5)
    crackle = shot.ring(loop, rng, shot.impulses(loop, rng, 25.0, tail=1.8, cap=12.0),
                        [shot.tick(rng, loop.rate, 0.003, 300, 6000) for _ in range(6)])
    crackle /= np.sqrt(np.mean(crackle ** 2)) or 1.0
    crashes = np.zeros(loop.length)
    for at in np.sort(rng.uniform(0, loop.seconds, rng.poisson(CRASHES_PER_S * loop.seconds))):
        length = loop.samples(rng.uniform(0.05, 0.4))
        burst = rng.standard_normal(length) * np.exp(-np.arange(length) / (0.3 * length)) * rng.uniform(0.5, 2.0)
        loop.add(crashes, burst, float(at))
    return hiss + 0.25 * crackle + 0.5 * crashes


def render(loop, rng):
    radio = Loop(loop.seconds, SET_RATE)
    dial = dial_path(radio, rng)
    carriers = []
    received = radio.zeros()
    for channel, strength, kind in STATIONS:
        # Sky-wave fading: the carrier swells and sinks over seconds, now and then deeply.
        fade = strength * modulation.positive(modulation.wander(radio, rng, 0.04, 0.4, radio.length // 100), 0.7)
        fade = modulation.stretch(fade, radio.length)
        offset = channel * 1e3 - dial
        level = fade * selectivity(offset)
        carriers.append(level)
        # The beat oscillator's note at the carrier's distance from the dial (beyond the
        # passband it is filtered away, so it need not be followed there), nudged by a
        # fraction of a hertz so its phase closes at the seam.
        beat = np.clip(offset, -11e3, 11e3)
        cycles = np.sum(beat) / radio.rate
        beat = beat + (round(cycles) - cycles) * radio.rate / radio.length
        whistle = np.sin(2 * np.pi * np.cumsum(beat) / radio.rate)
        # Off tune, the programme's sidebands leave the passband before its carrier does.
        audio = to_rate(programme(rng, kind, loop.seconds), radio.length)
        audio *= MODULATION / (np.sqrt(np.mean(audio ** 2)) or 1.0)
        received += level * (audio * selectivity(2.5 * offset) + WHISTLE * audio_stage(offset) * whistle)
    # The set's gain control follows the strongest carriers over a fifth of a second.
    power = np.sum(np.square(carriers), axis=0)
    smooth = signal.butter(1, 1 / (2 * np.pi * 0.2), fs=radio.rate, output="sos")
    held = np.maximum(filters.circular_sos(power, smooth, warmup=radio.rate * 2), 0)
    gain = 1 / np.sqrt(STATIC ** 2 + FULL_GAIN ** -2 + held)
    out = gain * (received + STATIC * static(radio, rng))
    hum = machines.hum(radio, rng, {2: 1.0, 4: 0.3, 6: 0.15})
    # The small speaker in its cabinet: nothing below 150 Hz, a box resonance, little top.
    speaker = signal.butter(2, [150, 6000], "bandpass", fs=radio.rate, output="sos")
    out = filters.circular_sos(out + 0.01 * hum, speaker, warmup=radio.rate)
    out = filters.circular_sos(out, filters.peaking(700, 1.2, 4.0, radio.rate), warmup=radio.rate)
    # The room answers at the set's rate too: it has nothing higher to answer.
    room = space.room_response(radio.rate, rng, 0.45, predelay_s=0.004, early=8, early_span_s=0.02)
    heard = space.reverberate(radio, space.pan(out, -0.15), room, wet=0.35)
    return to_rate(heard, loop.length) + ROOM_TONE * noise.coloured(loop, rng, -3.0, channels=2)
