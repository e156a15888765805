"""The voice units: a glottal source sounds at the pitch it is given and no two cycles
alike, formants ring where they are put, and callers far off are heard fainter, darker
and wetter than near ones."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import callers, voice

RATE = 48000


def spectrum_peak(x, low, high):
    freqs = np.fft.rfftfreq(x.size, 1 / RATE)
    power = np.abs(np.fft.rfft(x * np.hanning(x.size))) ** 2
    band = (freqs >= low) & (freqs < high)
    return freqs[band][np.argmax(power[band])]


@pytest.mark.parametrize("hz", [110.0, 260.0, 700.0])
def test_glottal_source_sounds_at_its_pitch_with_harmonics(hz):
    source = voice.glottal(np.random.default_rng(1), RATE, np.full(RATE, hz), breath=0.0)
    assert abs(spectrum_peak(source, 0.5 * hz, 1.5 * hz) - hz) < 3
    assert abs(spectrum_peak(source, 1.5 * hz, 2.5 * hz) - 2 * hz) < 5, "a pulse train, not a sine"


def test_jitter_moves_each_cycle_and_none_keeps_them_even():
    def periods(jitter):
        source = voice.glottal(np.random.default_rng(2), RATE, np.full(RATE, 200.0), jitter=jitter, shimmer=0.0,
                               breath=0.0)
        # Each closure is the sharpest fall of its cycle.
        closures = np.flatnonzero((source[1:] < -0.5) & (source[:-1] >= -0.5))
        return np.diff(closures)
    assert np.ptp(periods(0.0)) <= 1
    assert 0.005 < np.std(periods(0.02)) / np.mean(periods(0.02)) < 0.04


def test_contour_passes_its_points_and_formants_ring_at_their_curve():
    curve = voice.contour(RATE, 1.0, [(0, 300), (0.5, 600), (1, 400)])
    assert curve[0] == pytest.approx(300) and curve[RATE // 2] == pytest.approx(600, rel=1e-3)
    assert curve[-1] == pytest.approx(400) and curve.max() <= 600 + 1e-9
    noise = np.random.default_rng(3).standard_normal(2 * RATE)
    rising = voice.formants(noise, RATE, [(np.linspace(500, 2000, noise.size), 80, 1.0)])
    assert abs(spectrum_peak(rising[: RATE // 4], 200, 4000) - 600) < 120
    assert abs(spectrum_peak(rising[-RATE // 4:], 200, 4000) - 1900) < 150


def test_bouts_close_the_circle_and_far_callers_are_fainter_darker_and_wetter():
    loop = Loop(60)
    times = callers.bouts(loop, np.random.default_rng(4), (8, 14), (2, 4), (0.5, 1.0))
    assert np.all((times >= 0) & (times < 60))
    # Round the circle, the gap across the seam among them: calls within a bout, or the
    # silence between one bout's last call and the next one's first.
    gaps = np.diff(np.append(times, times[0] + 60))
    within, between = gaps[gaps <= 1.0], gaps[gaps > 1.0]
    assert np.all(within >= 0.5 - 1e-9) and between.size >= 4
    assert np.all((between >= 8 - 3 * 1.0) & (between <= 14 * 1.2)), between
    assert 2 <= within.size / between.size + 1 <= 4
    click = np.zeros(RATE // 10)
    click[0] = 1.0
    near, far = callers.Caller(0.0, 10.0), callers.Caller(0.0, 400.0)
    heard_near, heard_far = callers.heard(click, RATE, near), callers.heard(click, RATE, far)
    assert np.sum(heard_far ** 2) < 1e-3 * np.sum(heard_near ** 2)

    def share_above_4k(pair):
        power = np.abs(np.fft.rfft(pair[0])) ** 2
        return power[np.fft.rfftfreq(pair.shape[-1], 1 / RATE) >= 4000].sum() / power.sum()

    assert share_above_4k(heard_far) < 0.5 * share_above_4k(heard_near)
    # Under water only the spreading counts: as faint, but as bright as near by.
    underwater, underwater_near = (callers.heard(click, RATE, who, through_air=False) for who in (far, near))
    assert np.sum(underwater ** 2) == pytest.approx(np.sum(underwater_near ** 2) * (10 / 400) ** 2)
    assert share_above_4k(underwater) == pytest.approx(share_above_4k(underwater_near))
    assert callers.send(400.0) > callers.send(10.0)
