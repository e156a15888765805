"""The contact unit: a body keeps its modes from knock to knock, while each knock's
rough contact makes it a sound of its own."""
import numpy as np

from designer.units import contact


def test_knocks_on_one_body_share_its_modes_but_never_repeat():
    rng = np.random.default_rng(3)
    rate = 48000
    modes = contact.body(rng, 1000, 6000, 6, 0.04)
    first, second = (contact.knock(rng, rate, modes, 0.001) for _ in range(2))
    assert np.allclose([np.sqrt(np.mean(first ** 2)), np.sqrt(np.mean(second ** 2))], 1.0)
    # Not one knock stamped twice: the contact's grain and the modes' shares differ.
    assert abs(np.corrcoef(first, second)[0, 1]) < 0.95
    # But both ring the body: their strongest frequencies are its modes.
    for knock in (first, second):
        spectrum = np.abs(np.fft.rfft(knock))
        freqs = np.fft.rfftfreq(knock.size, 1 / rate)
        peak = freqs[np.argmax(spectrum)]
        assert np.min(np.abs(modes[0] - peak)) < 30

