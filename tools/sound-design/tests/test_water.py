"""The water's pieces: bubble populations placed on the loop, and the measures the water's
facts rely on, each shown telling the sound it is for from the fault it is meant to catch."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import bubble_clouds, bubbles, events, noise, space
import facts_water as water

LOOP = Loop(12.0)
RATE = LOOP.rate


def test_scatter_places_each_bubble_on_its_side_and_round_the_seam():
    rng = np.random.default_rng(1)
    assert not bubble_clouds.scatter(LOOP, rng, np.zeros(0), 1e-3, 2e-3).any()
    left = bubble_clouds.scatter(LOOP, rng, np.array([LOOP.seconds - 0.002]), 2e-3, 2e-3, sides=(-1, -1))
    assert left.shape == (2, LOOP.length)
    assert np.abs(left[1]).max() < 1e-12 * np.abs(left[0]).max()
    # Rung 2 ms before the end, the bubble goes on at the start.
    assert np.abs(left[0, :RATE // 100]).max() > 0.1 * np.abs(left[0]).max()


def test_scatter_rings_between_the_pitches_of_its_sizes():
    rng = np.random.default_rng(2)
    out = bubble_clouds.scatter(LOOP, rng, events.poisson(LOOP, rng, 40), 1.5e-3, 3e-3, rise=(0, 0))
    spectrum = np.abs(np.fft.rfft(out.sum(axis=0))) ** 2
    freqs = np.fft.rfftfreq(LOOP.length, 1 / RATE)
    inside = spectrum[(freqs >= bubbles.minnaert_hz(3e-3) * 0.9) & (freqs <= bubbles.minnaert_hz(1.5e-3) * 1.1)]
    assert inside.sum() > 0.8 * spectrum.sum()


def drips(rng, rise, seconds=LOOP.seconds, every_s=0.9):
    """A drip (click, then a bubble) every `every_s`, each a little different."""
    out = np.zeros(LOOP.samples(seconds))
    for at in np.arange(0.3, seconds - 0.5, every_s):
        tone = bubbles.bubble(rng.uniform(1.5e-3, 3e-3), RATE, rise=rise, amplitude=1.0)
        start = int(at * RATE)
        out[start:start + 40] += rng.standard_normal(40) * 0.3
        out[start + 300:start + 300 + tone.size] += tone
    return np.stack([out, out]) + 1e-4 * noise.band(LOOP, rng, 100, 8000, channels=2)


@pytest.mark.parametrize("sound, share_low, share_high, spread_low, spread_high", [
    ("hiss", 0.0, 0.0, 0.0, 0.0),
    ("bubbles of one size", 0.2, 1.0, 0.0, 0.5),
    ("bubbles of many sizes", 0.2, 1.0, 1.0, 3.0),
])
def test_ringing_tells_bubbles_from_hiss_and_one_size_from_many(sound, share_low, share_high, spread_low, spread_high):
    rng = np.random.default_rng(3)
    hiss = noise.band(LOOP, rng, 150, 6000, channels=2, slope_db_per_octave=-3)
    sizes = {"hiss": None, "bubbles of one size": (2e-3, 2.05e-3), "bubbles of many sizes": (0.6e-3, 6e-3)}[sound]
    x = hiss if sizes is None else (
        bubble_clouds.scatter(LOOP, rng, events.poisson(LOOP, rng, 30), *sizes) + 0.01 * hiss)
    assert share_low <= water.ringing_share(x, RATE) <= share_high
    assert spread_low <= water.pitch_spread_octaves(x, RATE) <= spread_high


def test_drip_measures_tell_a_rising_ringing_drip_from_a_flat_dry_one():
    rng = np.random.default_rng(4)
    dry_rising, dry_flat = drips(rng, 0.4), drips(rng, 0.0)
    cave = space.room_response(RATE, rng, 2.5, seconds=2.0)
    wet_rising = space.reverberate(LOOP, dry_rising[0], cave, 0.15)
    assert water.drips_per_minute(dry_rising, RATE) == pytest.approx(60 / 0.9, rel=0.1)
    assert water.rising_tones(dry_rising, RATE) > 0.8
    assert water.rising_tones(dry_flat, RATE) < 0.2
    assert water.ring_after_drip_db(dry_rising, RATE) < 1.0
    assert water.ring_after_drip_db(wet_rising, RATE) > 4.0


def test_crests_are_counted_once_each_across_the_seam():
    loop = Loop(60.0)
    rng = np.random.default_rng(5)
    level = np.full(loop.length, 0.05)
    t = loop.times()
    for at in [0.5, 9.0, 16.5, 27.0, 35.0, 44.5, 59.8]:      # the last swells over the seam
        distance = (t - at + loop.seconds / 2) % loop.seconds - loop.seconds / 2
        level += np.exp(-0.5 * (distance / 0.8) ** 2)
    x = noise.band(loop, rng, 100, 8000, channels=2) * level
    # 0.5 and 59.8 lie 0.7 s apart round the circle: one wave, not two.
    assert water.crests_per_minute(x, loop.rate) == pytest.approx(6.0)
