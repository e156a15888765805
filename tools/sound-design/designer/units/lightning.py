"""Thunder from a lightning channel: the channel as a tortuous line kilometres long, each
short piece of it sending an N-wave to the listener, heard in order of its distance.

Each piece's shock relaxes into an N-wave whose spectrum peaks near f = 0.63·c/R0 (Few
1969; R0, the relaxation radius, grows with the energy the piece carries); the wave
radiates mostly at right angles to the piece, so where the channel runs across the line
of sight many pieces arrive together as a clap. The wave lengthens slowly as it travels
and air absorbs its highs (about 5 dB per km near 1 kHz, rising with frequency), so near
strikes crack and bang and far ones only rumble. The arrivals spread over the spread of
the channel's distances: many seconds of rolling rumble.
"""
import numpy as np
from scipy import signal

SPEED_OF_SOUND = 343.0
EAR_M = np.array([0.0, 0.0, 1.5])


def _walk(rng, start, direction, length_m, step_m, tortuosity_rad):
    """A tortuous line from `start` roughly along `direction`: straight steps whose
    headings stray from a slowly wandering course by about `tortuosity_rad`."""
    count = max(2, int(length_m / step_m))
    course = np.asarray(direction, dtype=float) / np.linalg.norm(direction)
    drift = np.cumsum(rng.normal(0, 0.04, (count, 3)), axis=0)
    headings = course + drift + rng.normal(0, np.tan(tortuosity_rad), (count, 3))
    headings /= np.linalg.norm(headings, axis=1, keepdims=True)
    points = start + np.cumsum(headings * step_m, axis=0)
    return points, headings


def channel(rng, ground_distance_m: float, height_m: float, cloud_run_m: float, branches: int,
            step_m: float = 8.0) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
    """A cloud-to-ground channel striking `ground_distance_m` away: a main channel up to
    `height_m`, a run of `cloud_run_m` through the cloud, and a few branches. Returns the
    pieces' centres (m), headings (unit vectors) and relaxation radii (m)."""
    bearing = rng.uniform(-np.pi, np.pi)
    ground = np.array([ground_distance_m * np.sin(bearing), ground_distance_m * np.cos(bearing), 0.0])
    parts = []
    main, heading = _walk(rng, ground, [0, 0, 1], height_m, step_m, 0.28)
    # The return stroke's current is highest low in the channel: its pieces carry most.
    parts.append((main, heading, rng.lognormal(np.log(0.14), 0.45, len(main))))
    run_direction = [np.cos(rng.uniform(0, 2 * np.pi)), np.sin(rng.uniform(0, 2 * np.pi)), rng.uniform(-0.1, 0.1)]
    cloud, heading = _walk(rng, main[-1], run_direction, cloud_run_m, step_m, 0.35)
    parts.append((cloud, heading, rng.lognormal(np.log(0.5), 0.35, len(cloud))))
    for _ in range(branches):
        root = main[rng.integers(len(main) // 4, len(main))]
        outward = [rng.normal(), rng.normal(), rng.uniform(-1.0, -0.2)]
        branch, heading = _walk(rng, root, outward, rng.uniform(300, 1500), step_m, 0.35)
        branch = branch[branch[:, 2] > 0]
        parts.append((branch, heading[: len(branch)], rng.lognormal(np.log(0.2), 0.4, len(branch))))
    return tuple(np.concatenate(column) for column in zip(*parts))


def absorption_db_per_m(freqs_hz: np.ndarray) -> np.ndarray:
    """Air's absorption of sound, near 20 °C and 60 % humidity: about 2 dB/km at 500 Hz,
    5 at 1 kHz, 25 at 4 kHz."""
    return 5e-3 * (np.maximum(freqs_hz, 1.0) / 1000.0) ** 1.25


def thunder(rng, points, headings, radii, rate: int, step_m: float = 8.0, beam: float = 0.4, kinks: int = 16,
            distance_classes: int = 8, size_classes: int = 3) -> tuple[np.ndarray, float]:
    """The thunder a channel sends to the listener, as a stereo pair (the pieces panned by
    their bearing), and the time (s) its first sound takes to arrive. Pieces are grouped
    by distance and size, each group's arrivals laid as impulses and filtered at once
    by the N-wave of its size and the air of its distance."""
    # Each piece is itself kinked at a finer scale: `kinks` arrivals, each of its own.
    points = np.repeat(points, kinks, axis=0) + rng.uniform(-0.5, 0.5, (len(points) * kinks, 1)) * \
        np.repeat(headings, kinks, axis=0) * step_m + rng.normal(0, 0.1 * step_m, (len(points) * kinks, 3))
    headings = np.repeat(headings, kinks, axis=0) + rng.normal(0, 0.25, (len(points), 3))
    headings /= np.linalg.norm(headings, axis=1, keepdims=True)
    radii = np.repeat(radii, kinks) * rng.lognormal(0, 0.2, len(points))
    sight = points - EAR_M
    r = np.linalg.norm(sight, axis=1)
    # Radiation at right angles to a piece: strongest where its heading crosses the sight
    # line; a floor for the fine kinks no piece of this length resolves.
    across = np.abs(np.sum(headings * sight, axis=1) / r)
    beam_gain = np.exp(-0.5 * (across / beam) ** 2) + 0.15
    amplitude = radii * step_m / kinks * beam_gain / r
    side = sight[:, 0] / np.hypot(sight[:, 0], sight[:, 1])
    first = r.min() / SPEED_OF_SOUND
    at = r / SPEED_OF_SOUND - first
    length = int((at.max() + 0.5) * rate)
    size = 1 << int(np.ceil(np.log2(length)))
    freqs = np.fft.rfftfreq(size, 1 / rate)
    out = np.zeros((2, freqs.size), dtype=complex)
    distance_edges = np.quantile(r, np.linspace(0, 1, distance_classes + 1))
    size_edges = np.quantile(radii, np.linspace(0, 1, size_classes + 1))
    d_class = np.clip(np.searchsorted(distance_edges, r, side="right") - 1, 0, distance_classes - 1)
    s_class = np.clip(np.searchsorted(size_edges, radii, side="right") - 1, 0, size_classes - 1)
    index = np.clip((at * rate).astype(int), 0, length - 1)
    angle = (np.clip(side, -1, 1) + 1) * np.pi / 4
    for d in range(distance_classes):
        for s in range(size_classes):
            mine = (d_class == d) & (s_class == s)
            if not mine.any():
                continue
            distance, radius = np.median(r[mine]), np.median(radii[mine])
            # The N-wave lengthens slowly with the distance it has run.
            period = 1.05 * radius / SPEED_OF_SOUND * (distance / 1000.0) ** 0.15
            n = max(2, int(period * rate))
            wave = np.zeros(size)
            wave[:n] = np.linspace(1, -1, n)
            shape = np.fft.rfft(wave) * 10 ** (-absorption_db_per_m(freqs) * distance / 20)
            for c, gain in enumerate([np.cos(angle[mine]), np.sin(angle[mine])]):
                impulses = np.bincount(index[mine], amplitude[mine] * gain, minlength=size)
                out[c] += np.fft.rfft(impulses) * shape
    pair = np.fft.irfft(out, size, axis=-1)[:, :length]
    return pair, first
