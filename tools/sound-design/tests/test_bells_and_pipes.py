"""Bells ring at their partials, the lowest lasting longest; a stopped pipe sounds only
its odd harmonics, an open one all of them."""
import numpy as np
import pytest

from designer.units import bells, pipes

RATE = 16000


def peaks_hz(x, low_hz, high_hz, count):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(x.size)))
    freqs = np.fft.rfftfreq(x.size, 1 / RATE)
    spectrum[(freqs < low_hz) | (freqs > high_hz)] = 0
    found = []
    for i in np.argsort(spectrum)[::-1]:
        if all(abs(freqs[i] - f) > 0.06 * f for f in found):
            found.append(freqs[i])
        if len(found) == count:
            break
    return np.sort(found)


@pytest.mark.parametrize("bell, strongest", [(bells.CHURCH, 5), (bells.TEMPLE, 4)])
def test_a_struck_bell_rings_at_its_partials_and_its_hum_outlasts_the_rest(bell, strongest):
    rng = np.random.default_rng(1)
    reference = 150.0
    ring = bells.strike(bell, reference, RATE, rng, 20.0)
    early = ring[: 4 * RATE]
    expected = np.sort(np.array(bell.ratios) * reference)[:strongest]
    found = peaks_hz(early, 50, 5000, len(bell.ratios))
    for f in expected:
        assert np.min(np.abs(found - f)) < 0.01 * f, f"no partial near {f:.0f} Hz"
    late = ring[12 * RATE: 16 * RATE]
    assert peaks_hz(late, 50, 5000, 1)[0] == pytest.approx(min(bell.ratios) * reference, rel=0.01)


def test_a_cast_bell_is_off_its_ideal_ratios_by_cents_but_keeps_its_prime():
    cast = bells.cast(bells.CHURCH, np.random.default_rng(2), cents=15.0)
    cents = 1200 * np.log2(np.array(cast.ratios) / np.array(bells.CHURCH.ratios))
    assert cents[1] == 0.0
    assert 0 < np.abs(cents).max() < 60


@pytest.mark.parametrize("kind, even_share", [(pipes.STOPPED, (0.0, 0.01)), (pipes.OPEN, (0.05, 1.0))])
def test_a_pipe_sounds_the_harmonics_of_its_kind(kind, even_share):
    tone = pipes.pipe(220.0, 2.0, RATE, np.random.default_rng(3), kind)[RATE // 2: 3 * RATE // 2]
    spectrum = np.abs(np.fft.rfft(tone * np.hanning(tone.size))) ** 2
    freqs = np.fft.rfftfreq(tone.size, 1 / RATE)

    def near(k):
        return spectrum[np.abs(freqs - 220.0 * k) < 10].sum()
    odd, even = sum(near(k) for k in (1, 3, 5, 7)), sum(near(k) for k in (2, 4, 6, 8))
    assert even_share[0] <= even / (odd + even) <= even_share[1]
