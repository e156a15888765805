"""The units rain is made of: drops as Marshall–Palmer sizes landing at their fall speeds,
and many grains laid on the loop at once."""
import numpy as np
import pytest

from designer.units import rainfall, scatter


def test_impact_rate_is_the_flux_of_the_drop_population():
    # N(D)·v(D) integrated numerically, against the closed form the unit uses.
    for rate_mm_h, smallest in [(1.5, 0.5), (40.0, 1.0)]:
        d = np.linspace(smallest, 12, 200001)
        flux = np.trapz(rainfall.N0 * np.exp(-rainfall.slope_per_mm(rate_mm_h) * d) * rainfall.fall_speed(d), d)
        assert rainfall.impacts_per_m2_s(rate_mm_h, smallest) == pytest.approx(flux, rel=1e-3)


def test_landing_drops_are_sized_by_rain_rate_and_weighted_by_speed():
    rng = np.random.default_rng(3)
    light = rainfall.landing_diameters(rng, 40000, 1.5)
    heavy = rainfall.landing_diameters(rng, 40000, 40.0)
    assert light.size == 40000 and light.min() >= 0.5 and heavy.max() <= 6.0
    assert heavy.mean() > light.mean() * 1.3, "heavier rain, bigger drops"
    # Weighting by fall speed: the mean of the landing sizes is that of N(D)·v(D).
    d = np.linspace(0.5, 6, 20001)
    weight = np.exp(-rainfall.slope_per_mm(1.5) * d) * rainfall.fall_speed(d)
    assert light.mean() == pytest.approx(np.sum(d * weight) / np.sum(weight), rel=0.01)


def test_grains_are_laid_where_they_start_and_wrap_past_the_end():
    grains = np.array([[1.0, 2.0, 3.0], [10.0, 20.0, 30.0], [100.0, 0.0, 0.0]])
    out = scatter.lay(8, np.array([1, 6, 2]), grains)
    assert out.tolist() == [30.0, 1.0, 102.0, 3.0, 0.0, 0.0, 10.0, 20.0]
    pair = scatter.lay_pair(8, np.array([1, 6, 2]), grains, np.array([-1.0, 1.0, 0.0]))
    assert pair[0, 1] == pytest.approx(1.0) and pair[1, 6] == pytest.approx(10.0)
    assert pair[0, 2] == pytest.approx(2 + 100 / np.sqrt(2)) and pair[1, 2] == pytest.approx(100 / np.sqrt(2))


def test_envelope_rows_keep_silent_until_their_delay():
    rows = scatter.envelope(480, 48000, 1e-4, 2e-3, delay_s=np.array([0.0, 0.005]))
    assert rows[1, :240].max() == 0 and rows[1, 240:].max() > 0.5
    assert np.argmax(rows[1]) - np.argmax(rows[0]) == 240


def test_modal_strikes_ring_at_the_modes_with_each_strike_its_weights():
    rate, width = 48000, 4800
    strikes = scatter.modal(np.array([[1.0, 0.0], [0.0, 2.0]]), [1000.0, 3000.0], [0.05, 0.05], width, rate)
    peaks = np.fft.rfftfreq(width, 1 / rate)[np.argmax(np.abs(np.fft.rfft(strikes, axis=-1)), axis=-1)]
    assert peaks.tolist() == [1000.0, 3000.0]
    energy = np.sum(strikes ** 2, axis=-1)
    assert energy[1] == pytest.approx(4 * energy[0], rel=0.01)


def test_pulses_rise_fall_and_ring_on_across_the_seam():
    rate, decay = 48000, 0.003
    level = scatter.pulses(rate, rate, np.array([1000, rate - 48]), np.array([1.0, 0.5]), decay)
    first = level[1000:1000 + 480]
    assert first.max() == pytest.approx(1.0, abs=0.01) and np.argmax(first) < 0.001 * rate
    # From 5 to 10 ms on, the pulse falls by e^(−5/3), as its time constant says.
    assert first[479] / first[239] == pytest.approx(np.exp(-240 / rate / decay), rel=0.01)
    # The one laid 1 ms before the end goes on at the start: no drop across the seam.
    assert level[0] == pytest.approx(level[-1], rel=0.05) and level[0] > 0.4
