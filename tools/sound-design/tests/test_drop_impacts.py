"""The rain units: drops landing on a surface as the rain asks, and panels rung by them,
all on the loop's circle."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import drop_impacts, panels

LOOP = Loop(20.0)


@pytest.mark.parametrize("rain_mm_h", [1.0, 8.0])
def test_landings_come_at_the_rate_and_sizes_the_rain_gives(rain_mm_h):
    rng = np.random.default_rng(3)
    times, sizes = drop_impacts.landings(LOOP, rng, np.full(50, rain_mm_h), 0.5, 0.5, 6.0)
    expected = drop_impacts.landing_per_m2_s(rain_mm_h, 0.5, 6.0) * 0.5 * LOOP.seconds
    assert abs(times.size - expected) < 5 * np.sqrt(expected)
    assert times.min() >= 0 and times.max() < LOOP.seconds
    assert sizes.min() >= 0.5 and sizes.max() <= 6.0
    # The sizes that land are Marshall–Palmer's, weighted by how fast each falls.
    d = np.linspace(0.5, 6.0, 2000)
    weight = np.exp(-drop_impacts.slope_per_mm(rain_mm_h) * d) * drop_impacts.fall_speed(d)
    assert sizes.mean() == pytest.approx(np.sum(d * weight) / np.sum(weight), rel=0.02)


def test_landings_follow_the_rain_as_it_swells():
    rng = np.random.default_rng(4)
    rain = np.concatenate([np.full(50, 1.0), np.full(50, 10.0)])   # light, then heavy
    times, sizes = drop_impacts.landings(LOOP, rng, rain, 0.5)
    light, heavy = times < LOOP.seconds / 2, times >= LOOP.seconds / 2
    ratio = drop_impacts.landing_per_m2_s(10.0) / drop_impacts.landing_per_m2_s(1.0)
    assert heavy.sum() / light.sum() == pytest.approx(ratio, rel=0.1)
    assert sizes[heavy].mean() > sizes[light].mean()


def test_a_blow_near_the_end_rings_over_the_start():
    response = np.exp(-np.arange(480) / 50.0)
    end = LOOP.seconds - 100 / LOOP.rate
    out = drop_impacts.heard(LOOP, np.array([end, 5.0]), np.array([1.0, 2.0]), response)
    assert out.size == LOOP.length
    assert out.sum() == pytest.approx(3 * response.sum())
    assert out[: 480 - 100] == pytest.approx(response[100:])
    assert out[LOOP.samples(5.0)] == pytest.approx(2.0)


def test_curved_panel_modes_follow_the_shell_formula():
    flat, m, n = panels.shell_modes(1.0, 0.5, 1e-3, None, count=5)
    bending = np.sqrt(200e9 * 1e-6 / (12 * (1 - 0.29 ** 2) * 7850))
    assert (m[0], n[0]) == (1, 1)
    assert flat[0] == pytest.approx(np.pi / 2 * bending * (1 + 4))
    curved, m, n = panels.shell_modes(1.0, 0.5, 1e-3, 2.5, count=5)
    # Stretching as it bends lifts the simple modes; the lowest has many waves across.
    assert curved[0] > flat[0] and m[0] > 1 and n[0] == 1
    assert np.all(np.diff(curved) >= 0)


def test_a_struck_mode_rings_at_its_frequency_round_the_circle():
    freqs, decays = np.array([180.0]), np.array([0.3])
    end = LOOP.seconds - 0.05
    low = panels.struck(LOOP, np.array([end]), np.array([1.0]), np.ones((1, 1)), freqs, decays, np.ones((1, 1)))
    ring = panels.to_loop_rate(LOOP, low)[0]
    assert ring.size == LOOP.length
    spectrum = np.abs(np.fft.rfft(ring))
    assert np.fft.rfftfreq(ring.size, 1 / LOOP.rate)[np.argmax(spectrum)] == pytest.approx(180.0, abs=1.0)
    # The blow came 50 ms before the end: its ring carries on from the loop's start and
    # is 60 dB down 0.3 s after the blow.
    start, later = np.abs(ring[: LOOP.samples(0.05)]).max(), np.abs(ring[LOOP.samples(0.4):LOOP.samples(0.5)]).max()
    assert start > 0.3 and later < 2e-3 * start
