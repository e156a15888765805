"""The insect chirper: pulses at the carrier, grouped as the cricket groups them, round
the loop's circle."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import insects

LOOP = Loop(6.0)


def pulse_starts(x, rate):
    """Where the level climbs out of silence (1 ms steps): the starts of the pulses."""
    env = np.sqrt(np.mean(np.abs(x[: x.size // 48 * 48]).reshape(-1, 48) ** 2, axis=1))
    loud = env > 0.05 * env.max()
    return np.flatnonzero(loud & ~np.roll(loud, 1)) / (rate / 48)


def test_cricket_chirps_in_groups_of_pulses_at_its_rates_and_carrier():
    x = insects.cricket(LOOP, np.random.default_rng(4), carrier_hz=4500, pulse_hz=30, chirp_hz=3, jitter=0.05)
    starts = pulse_starts(x, LOOP.rate)
    gaps = np.diff(np.append(starts, starts[0] + LOOP.seconds))
    within = gaps[gaps < 0.1]
    between = gaps[gaps >= 0.1]
    assert np.median(within) == pytest.approx(1 / 30, rel=0.08)
    assert between.size == 3 * LOOP.seconds, "one gap after every chirp, the seam's among them"
    pulses_per_chirp = starts.size / between.size
    assert 3 <= pulses_per_chirp <= 5
    spectrum = np.abs(np.fft.rfft(x))
    assert np.fft.rfftfreq(x.size, 1 / LOOP.rate)[np.argmax(spectrum)] == pytest.approx(4500, rel=0.03)


def test_a_pulse_crossing_the_end_goes_on_at_the_start():
    n = LOOP.length
    last = (n - 100) / LOOP.rate
    x = insects.pulses(LOOP, np.random.default_rng(1), np.array([last]), np.array([0.02]), 4000, np.array([1.0]))
    assert np.abs(x[-100:]).max() > 0 and np.abs(x[: int(0.015 * LOOP.rate)]).max() > 0.3
    assert np.count_nonzero(x[int(0.03 * LOOP.rate): n - 100]) == 0


def test_trill_runs_on_at_its_pulse_rate_with_pauses():
    x = insects.trill(LOOP, np.random.default_rng(2), 9000, 60, song_s=(1.0, 1.5), gap_s=(0.5, 0.8))
    starts = pulse_starts(x, LOOP.rate)
    gaps = np.diff(starts)
    assert np.median(gaps) == pytest.approx(1 / 60, rel=0.1)
    assert np.sum(gaps > 0.3) >= 2, "songs are separated by pauses"
