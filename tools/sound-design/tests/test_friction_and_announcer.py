"""Stick-slip creaks glide with the sliding and ring where their body does; an
announcement is a chime of its notes, then a voice in the loudspeaker's band."""
import numpy as np

from designer.units import announcer, babble, friction

RATE = 48000


def test_slips_follow_their_rate_curve():
    rng = np.random.default_rng(4)
    rate_curve = np.concatenate([np.full(RATE, 100.0), np.full(RATE, 400.0)])
    train = friction.slips(rng, RATE, rate_curve, jitter=0.1)
    first, second = np.count_nonzero(train[:RATE]), np.count_nonzero(train[RATE:])
    assert abs(first - 100) <= 5 and abs(second - 400) <= 12
    assert np.all(train >= 0), "a slip releases the strain one way"


def test_a_creak_glides_and_rings_at_its_body():
    rng = np.random.default_rng(5)
    sound = friction.creak(rng, RATE, 1.0, (200.0, 500.0), [1500.0, 3400.0], 0.01, swell=0.5)
    assert np.abs(sound).max() == 1.0
    spectrum = np.abs(np.fft.rfft(sound)) ** 2
    freqs = np.fft.rfftfreq(sound.size, 1 / RATE)
    assert 1300 < freqs[np.argmax(spectrum)] < 1700
    # The buzz is the slip rate, gliding from 200 to 500 a second: about 257 a second a
    # quarter of the way in, 389 three quarters in.
    def spacing(piece):
        env = np.abs(piece)
        auto = np.correlate(env - env.mean(), env - env.mean(), "full")[env.size:]
        lo = int(RATE / 700)
        return (lo + np.argmax(auto[lo:int(RATE / 150)])) / RATE
    early, late = sound[int(0.2 * RATE):int(0.35 * RATE)], sound[int(0.65 * RATE):int(0.8 * RATE)]
    assert abs(spacing(early) * 257 - 1) < 0.15 and abs(spacing(late) * 389 - 1) < 0.15


def test_announcement_chimes_then_speaks_in_the_loudspeakers_band():
    rng = np.random.default_rng(6)
    bell = announcer.chime(rng, RATE, (784.0, 622.25), apart_s=0.55)
    for start, hz in [(0.1, 784.0), (0.65, 622.25)]:
        piece = bell[int(start * RATE):int((start + 0.4) * RATE)]
        freqs = np.fft.rfftfreq(piece.size, 1 / RATE)
        band = (freqs > 550) & (freqs < 900)
        assert abs(freqs[band][np.argmax(np.abs(np.fft.rfft(piece))[band])] - hz) < 8
    talker = babble.Talker(language="es", variant="f2", pitch=55, words_per_min=150, level=1.0, distance_m=5.0,
                           position=0.0, group=0)
    said = announcer.announcement(rng, RATE, talker, sentences=1)
    voice = said[int(1.8 * RATE):]
    assert voice.size > RATE and np.sqrt(np.mean(voice ** 2)) > 0.3
    spectrum = np.abs(np.fft.rfft(voice)) ** 2
    freqs = np.fft.rfftfreq(voice.size, 1 / RATE)
    outside = spectrum[(freqs < 150) | (freqs > 8000)].sum() / spectrum.sum()
    assert outside < 0.02
