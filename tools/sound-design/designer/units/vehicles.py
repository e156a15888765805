"""Road vehicles and how they are heard going by. A vehicle's own sound (its engine's
firing pulses rung through the exhaust, its tyres on the road, the wind it pushes) is
made in the vehicle's own time; `pass_by` then moves it along a straight road past the
listener: every moment is heard as late as sound takes to cross the distance of the
moment it left, which gives the Doppler glide, falls as 1/r, loses its highs with
distance, and arrives twice, straight and off the road's surface, whose small extra path
sweeps a comb through the spectrum as the vehicle comes and goes.
"""
import numpy as np
import scipy.fft
from scipy import signal

from . import filters

SPEED_OF_SOUND = 343.0


def positions(times_s: np.ndarray, speed_mps: float, closest_s: float, direction: int = 1) -> np.ndarray:
    """Where along the road (m, + to the listener's right) a vehicle is at each time,
    passing the closest point at `closest_s`, moving right for `direction` +1."""
    return direction * speed_mps * (times_s - closest_s)


def pass_by(source: np.ndarray, rate: int, speed_mps: float, closest_m: float, direction: int = 1,
            source_height_m: float = 0.4, listener_height_m: float = 1.6, ground: float = 0.75,
            air_m: float = 60.0, width: float = 0.9, turbulence_s: float = 0.0,
            rng: np.random.Generator | None = None) -> np.ndarray:
    """The stereo sound of `source` (mono, in the vehicle's own time, its closest approach
    at its middle sample) as heard from beside the road, `closest_m` from the lane, as
    the vehicle goes by at `speed_mps`. `ground` is the road surface's reflection
    (0 none, 1 a perfect mirror); highs above about 2 kHz fade as air_m / (air_m + r);
    `width` is how far to each side the pan reaches. The closest point is heard at
    1/`closest_m`, as all of it is at 1/r. `turbulence_s` (with `rng`) is how much the
    travel time over 100 m wavers as eddies of warmer and cooler, faster and slower air
    drift through the path (growing as the root of the distance; a
    millisecond or two in a breeze): it wavers the phase of what arrives, the more the
    higher its pitch and the farther the vehicle, so a repeating sound is never heard
    quite the same twice."""
    middle = (source.size // 2) / rate
    return travel(source, rate, lambda emitted: positions(emitted, speed_mps, middle, direction), closest_m,
                  source_height_m, listener_height_m, ground, air_m, width, turbulence_s, rng)


def along_path(rate: int, along_m: np.ndarray):
    """A vehicle's place along the road at any time (s, from its sound's first sample),
    from its place at each sample (`along_m`); before and after, it goes on as it went."""
    n = along_m.size
    start_v = (along_m[1] - along_m[0]) * rate if n > 1 else 0.0
    end_v = (along_m[-1] - along_m[-2]) * rate if n > 1 else 0.0
    # A vehicle's path is smooth: every 32nd place is enough to draw it between.
    kept = np.append(np.arange(0, n, 32), n - 1)
    kept_s, kept_m = kept / rate, along_m[kept]

    def where(times_s):
        inside = np.interp(times_s, kept_s, kept_m)
        before = along_m[0] + start_v * np.minimum(times_s, 0.0)
        after = along_m[-1] + end_v * np.maximum(times_s - (n - 1) / rate, 0.0)
        return np.where(times_s < 0, before, np.where(times_s > (n - 1) / rate, after, inside))

    return where


def travel(source: np.ndarray, rate: int, where, closest_m: float, source_height_m: float = 0.4,
           listener_height_m: float = 1.6, ground: float = 0.75, air_m: float = 60.0, width: float = 0.9,
           turbulence_s: float = 0.0, rng: np.random.Generator | None = None) -> np.ndarray:
    """As `pass_by`, for a vehicle that moves along the road as it likes: `where(times_s)`
    gives its place along the road (m, + to the listener's right, 0 at the closest point
    of the lane) at times from its sound's first sample (`along_path` makes one from a
    place per sample). A vehicle that slows, stops and moves off is heard with the
    Doppler of each moment's speed."""
    n = source.size
    # Where the vehicle is changes smoothly: the geometry is worked out every 32 samples
    # and the fine delays drawn between.
    step = 32
    t = np.arange(0, n + step, step) / rate
    wavering = np.zeros(t.size)
    if turbulence_s:
        # Eddies of a metre or so carried through the path by a breeze: smooth noise
        # changing within half a second, drawn at 50 points a second.
        coarse = signal.sosfiltfilt(signal.butter(2, 2.0, fs=50, output="sos"), rng.standard_normal(n // 960 + 8))
        wavering = np.interp(t, np.arange(coarse.size) / 50, coarse * turbulence_s / (np.std(coarse) or 1.0))
    # Split at 2 kHz (the two parts sum back to the source whatever the filter's phase).
    low = signal.sosfilt(signal.butter(2, 2000, fs=rate, output="sos"), source)
    high = source - low
    samples = np.arange(n)
    heard = np.zeros(n)
    for path, (image_height, gain) in enumerate([(source_height_m, 1.0), (-source_height_m, ground)]):
        if not gain:
            continue
        rise = listener_height_m - image_height

        def distance(emitted):
            return np.sqrt(where(emitted) ** 2 + closest_m ** 2 + rise ** 2)

        # The moment each heard sample left the vehicle: t = τ + r(τ)/c, found by a
        # few fixed-point steps (the vehicle is far slower than sound, so they converge).
        emitted = t - distance(t) / SPEED_OF_SOUND
        for _ in range(3):
            emitted = t - distance(emitted) / SPEED_OF_SOUND
        r = distance(emitted)
        index = np.interp(samples, t * rate, (emitted - wavering * np.sqrt(r / 100.0)) * rate)
        # A real road is rough on the scale of short waves: it scatters half the highs.
        high_gain = (air_m + closest_m) / (air_m + r) * (1.0 if path == 0 else 0.5)
        heard += (np.interp(index, samples, low, left=0, right=0) * np.interp(samples, t * rate, gain / r)
                  + np.interp(index, samples, high, left=0, right=0)
                  * np.interp(samples, t * rate, gain * high_gain / r))
        if path == 0:
            # Both paths come from nearly the same side: the direct one's.
            along = where(emitted)
            side = np.clip(width * along / np.hypot(along, closest_m), -1, 1)
            angle = np.interp(samples, t * rate, (side + 1) * np.pi / 4)
    return np.stack([np.cos(angle) * heard, np.sin(angle) * heard])


def engine(rng: np.random.Generator, rate: int, rpm: np.ndarray, cylinders: int = 4, load: np.ndarray | float = 1.0,
           exhaust_hz: tuple[float, ...] = (95.0, 210.0, 480.0), roughness: float = 0.08,
           muffler_hz: float | None = None) -> np.ndarray:
    """A four-stroke engine: each cylinder fires once in two turns, so pulses come at
    rpm/60 · cylinders/2 a second (an rpm curve per sample), each its own strength and a
    little early or late, rung through the exhaust's resonances.
    `load` (per sample, or one number) is how hard it works: a loaded engine is louder
    and brighter. `muffler_hz`, if given, is where the silencer and the body take the
    highs off the firing pulses (above it they fall 12 dB an octave). Unit RMS."""
    n = rpm.size
    load = np.broadcast_to(np.asarray(load, dtype=float), (n,))
    firing = rpm / 60 * cylinders / 2
    phase = np.cumsum(firing) / rate
    at = np.flatnonzero(np.diff(np.floor(phase), prepend=0.0) > 0)
    # No two firings alike: each comes a little early or late.
    jitter = rng.normal(0, 0.2 * roughness, at.size) * rate / firing[at]
    at = np.clip(at + np.round(jitter).astype(int), 0, n - 1)
    pulses = np.zeros(n)
    pulses[at] = (1 + roughness * rng.standard_normal(at.size)) * (0.4 + 0.6 * load[at])
    out = np.zeros(n)
    for k, hz in enumerate(exhaust_hz):
        resonance = filters.resonator_sos(hz * rng.uniform(0.93, 1.07), 0.03 / (k + 1), rate)
        out += signal.sosfilt(resonance, pulses) / (k + 1)
    # Combustion's own rasp: noise in each pulse, more under load.
    rasp = signal.sosfilt(signal.butter(2, [300, 2500], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n) * signal.lfilter([1.0], [1.0, -0.995], pulses) * 0.02)
    out = out + rasp * (0.3 + load)
    if muffler_hz:
        out = signal.sosfilt(signal.butter(2, muffler_hz, fs=rate, output="sos"), out)
    return out / (np.sqrt(np.mean(out * out)) or 1.0)


def tyres(rng: np.random.Generator, rate: int, speed_mps: np.ndarray | float, n: int, peak_hz: float = 900.0,
          reference_mps: float = 14.0) -> np.ndarray:
    """Tyres on the road: the tread's air pumping and the carcass's vibration, broadband
    noise peaking near a kilohertz, rising with speed as about v^1.75 in amplitude (some
    35 dB a decade). At `reference_mps` its RMS is 1."""
    speed = np.broadcast_to(np.asarray(speed_mps, dtype=float), (n,))
    # Made at a length the FFT is quick at, and cut to the length asked for.
    size = scipy.fft.next_fast_len(n, real=True)
    freqs = np.fft.rfftfreq(size, 1 / rate)
    f = np.maximum(freqs, 1.0)
    shape = 1 / np.sqrt(1 + (peak_hz / f) ** 2) / np.sqrt(1 + (f / (1.6 * peak_hz)) ** 3)
    x = np.fft.irfft(np.fft.rfft(rng.standard_normal(size)) * shape, size)[:n]
    x /= np.sqrt(np.mean(x * x)) or 1.0
    return x * (np.maximum(speed, 0) / reference_mps) ** 1.75


def wind_rush(rng: np.random.Generator, rate: int, speed_mps: float, n: int) -> np.ndarray:
    """The air a fast vehicle pushes aside: a soft broadband rush, growing steeply with
    speed (negligible in town, a share of the roar on a highway); 1 at 30 m/s."""
    x = signal.sosfilt(signal.butter(1, [150, 5000], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    return x / (np.sqrt(np.mean(x * x)) or 1.0) * (speed_mps / 30.0) ** 3


def horn(rng: np.random.Generator, rate: int) -> np.ndarray:
    """A car's horn: two vibrating-disc horns a major third apart, each a buzz rich in
    harmonics, a short toot or two."""
    base = rng.uniform(390, 440)
    toots = [rng.uniform(0.18, 0.6)] + ([rng.uniform(0.15, 0.35)] if rng.uniform() < 0.5 else [])
    out = np.zeros(int((sum(toots) + 0.25 * len(toots)) * rate))
    at = 0
    for length in toots:
        n = int(length * rate)
        t = np.arange(n) / rate
        tone = np.zeros(n)
        for hz in (base, base * 1.26):
            phase = (hz * t + rng.uniform()) % 1.0
            tone += _buzz(phase)
        tone *= np.clip(t / 0.01, 0, 1) * np.clip((length - t) / 0.02, 0, 1)
        out[at:at + n] += tone
        at += n + int(0.25 * rate)
    return out


def _buzz(phase):
    """A disc horn's wave: the diaphragm snapping each cycle, a rough sawtooth."""
    return 2 * phase - 1 - 0.6 * np.sign(np.sin(2 * np.pi * phase))


def air_brakes(rng: np.random.Generator, rate: int, squeal_s: float = 1.4) -> tuple[np.ndarray, np.ndarray]:
    """A bus or lorry's brakes as it comes to rest: the shoes squeal on the drums in the
    last moments of braking (stick-slip ringing a mode of the drum, a few kilohertz,
    wavering and swelling until the wheels stop), then, standing, the valves let the
    brake air go: a sharp hiss that dies away. Returns the squeal (ending when the
    vehicle stops) and the release."""
    n = int(squeal_s * rate)
    t = np.arange(n) / rate
    hz = rng.uniform(2200, 3600) * (1 + 0.01 * np.sin(2 * np.pi * rng.uniform(5, 9) * t)
                                    + 0.004 * rng.standard_normal(n).cumsum() / np.sqrt(n))
    phase = 2 * np.pi * np.cumsum(hz) / rate
    swell = np.clip(t / (0.6 * squeal_s), 0, 1) ** 2 * np.clip((squeal_s - t) / 0.05, 0, 1)
    # Stick-slip gives a tone rich in harmonics, its level catching and slipping.
    catching = 1 + 0.3 * np.sin(2 * np.pi * rng.uniform(11, 17) * t)
    squeal = (np.sin(phase) + 0.35 * np.sin(2 * phase) + 0.15 * np.sin(3 * phase)) * swell * catching
    m = int(rng.uniform(0.9, 1.5) * rate)
    u = np.arange(m) / rate
    hiss = signal.sosfilt(signal.butter(2, [1800, 11000], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(m))
    release = hiss * np.clip(u / 0.015, 0, 1) * np.exp(-u / rng.uniform(0.25, 0.45))
    return squeal / np.max(np.abs(squeal)), 2.0 * release / np.max(np.abs(release))
