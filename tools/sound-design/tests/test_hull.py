"""The hull's water: it rushes and chuckles only while the boat moves, more the faster."""
import numpy as np

from designer.loop import Loop
from designer.units import hull

LOOP = Loop(6.0)


def levels(chuckle):
    """The wash's RMS at rest, at cruising speed and at twice it."""
    speed = np.concatenate([np.zeros(300), np.full(300, 1.0), np.full(300, 2.0)])
    out = hull.wash(LOOP, np.random.default_rng(3), speed, cruising_m_s=1.0, bubbles_per_s=400.0, chuckle=chuckle)
    third = LOOP.length // 3
    edge = LOOP.rate // 4  # where the curve steps from one speed to the next
    return [np.sqrt(np.mean(out[:, k * third + edge:(k + 1) * third - edge] ** 2)) for k in range(3)]


def test_wash_grows_with_speed_and_falls_silent_at_rest():
    swish = levels(chuckle=0.0)
    assert swish[0] < 1e-3 * swish[1], "still water at rest"
    assert abs(swish[1] - 1.0) < 0.1 and abs(swish[2] / swish[1] - 2.0) < 0.1, "the swish's level as the speed"
    # The bow wave's bubbles (the same draws, so what is added is theirs) grow as the
    # speed cubed in number: eight times as many at twice the speed, √8 in level.
    both = levels(chuckle=1.0)
    assert both[0] < 1e-3 * both[1]
    bubbles = np.sqrt(np.maximum(np.square(both) - np.square(swish), 0))
    assert abs(bubbles[2] / bubbles[1] - np.sqrt(8)) < 0.4


def test_a_slap_knocks_on_the_hollow():
    rng = np.random.default_rng(4)
    sound = hull.slap(rng, LOOP.rate, hollow_hz=180.0, strength=0.7)
    assert np.abs(sound).max() == np.float64(0.7)
    spectrum = np.abs(np.fft.rfft(sound)) ** 2
    freqs = np.fft.rfftfreq(sound.size, 1 / LOOP.rate)
    assert 150 < freqs[np.argmax(spectrum)] < 560, "the hull's low modes, not the splash, carry it"
